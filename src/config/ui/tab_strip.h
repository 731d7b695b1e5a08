// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The hand-drawn tab strip: four captions on a kept drawing that is redrawn
// only when the page changes.
#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "config/drawing.h"
#include "config/ui/click_label.h"
#include "config/ui/kept_image.h"
#include "config/window_state.h"

namespace lumadex::config::ui {

inline constexpr std::array<const char*, kPageCount> kTabCaptions = {"Images", "Entry", "Exit", "Effects"};

class TabStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TabStrip(QWidget* parent);
  // Draws the strip with tab `selected` raised, from the palette's colours.
  void draw(int selected);
  const KeptImage& drawing() const { return *image_; }
  ClickLabel* caption(int i) const { return captions_[static_cast<size_t>(i)]; }

 signals:
  void tabClicked(int index);

 protected:
  void paintEvent(QPaintEvent*) override;
  // A new palette draws the strip again for the same tab.
  void changeEvent(QEvent* e) override;

 private:
  int selected_ = -1;
  // The captions' places before the last drawing, which moves them.
  std::array<TabLabel, kPageCount> placesBefore_{};
  std::unique_ptr<KeptImage> image_;
  std::array<TabLabel, kPageCount> places_{};
  std::array<ClickLabel*, kPageCount> captions_{};
};

}  // namespace lumadex::config::ui
