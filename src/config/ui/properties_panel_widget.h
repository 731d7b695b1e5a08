// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The image properties panel: the controls inside the window's properties
// frame and the small screen drawn over the live preview pane. The queue
// list calls showNothingSelected(), showEntry() or showSeveral() when its
// selection changes; the texts come from the panel's rules.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "config/properties_panel.h"
#include "config/ui/click_label.h"
#include "config/ui/dialog_services.h"

namespace lumadex::config::ui {

// Picture3: the screen as the saver will show it, scaled down.
class ScreenPreview : public QWidget {
 public:
  explicit ScreenPreview(QWidget* parent);
  // Draws the picture at each rectangle over the background.
  void draw(const QImage& picture, const std::vector<DrawRect>& rects, QColor background);
  const QImage& drawing() const { return drawing_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage drawing_;
};

class PropertiesPanel : public QGroupBox {
  Q_OBJECT
 public:
  // Fills `frame` (the window's properties frame); the small screen goes on
  // `client` over `paneRect`.
  PropertiesPanel(QWidget* frame, QWidget* client, QRect paneRect, DialogServices services);

  // The queue's defaults for new images.
  void showNothingSelected();
  // An invitation to change several entries together.
  void showSeveral();
  // The entry of a slot, read from the queue file: its texts and its
  // drawing. The panel keeps what it showed when the file is missing, the
  // queue is busy or the picture cannot be read.
  void showEntry(int slot);

  // The origin caption (0 X, 1 Y) reads `text` until the panel is shown again.
  void setOriginCaption(int index, const std::string& text);

  const PanelView& view() const { return view_; }
  ScreenPreview* preview() const { return preview_; }

 signals:
  // "Change..." beside the resizing texts; nothingSelected tells which view.
  void changeResizeClicked(bool nothingSelected);
  void changeSoundClicked();
  // The position picture.
  void positionClicked();
  // A tiling option clicked by the user (never while the panel sets it).
  void tilingClicked(bool tiled);
  // The fit status found for the entry of a slot, for its list row's icon.
  void fitStatusShown(int slot, Int16 status);
  // An origin caption clicked: 0 the X one, 1 the Y one.
  void originClicked(int index);

 private:
  void apply(const PanelView& v);
  int textWidth(const std::string& text) const;

  DialogServices s_;
  PanelView view_;
  bool nothingSelected_ = true;
  QLabel* label16_;
  QLabel* imageSize_;
  QLabel* label18_;
  QLabel* label19_;
  QLabel* image3_;
  QRadioButton* tiled_;
  QRadioButton* single_;
  ClickLabel* image4_;
  ClickLabel* originX_;
  ClickLabel* originY_;
  QLabel* label22_;
  ScreenPreview* preview_;
};

}  // namespace lumadex::config::ui
