// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The window that places one queue picture by dragging it: the picture at
// its fitted size on the real screen, in a frameless window that stays on
// top and that the window manager neither moves nor decorates, opened where
// the saver would show it. The left button drags it; a double click or
// Enter stores its corner as the entry's origin; Esc leaves the entry as
// it was. A message window beside it says how.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "config/position_rules.h"
#include "config/ui/dialog_services.h"

namespace lumadex::config::ui {

struct PositionHooks {
  // The configuration window hides while the picture is placed ...
  std::function<void()> hideConfig;
  // ... and comes back, with its properties panel refreshed, afterwards.
  std::function<void()> closed;
};

class PositionWindow : public QWidget {
 public:
  PositionWindow(DialogServices services, int slot, const QImage& fitted, PositionHooks hooks);
  ~PositionWindow() override;

  // The screen corner of the screen the saver paints pictures on, in
  // desktop coordinates; positions are stored relative to it.
  static QPoint DesktopOrigin();
  // Where the picture's corner is now, relative to that screen.
  ScreenPoint corner() const;
  QWidget* messageWindow() const { return message_; }
  void setMessage(QWidget* message) { message_ = message; }

  // Stores the window's corner + 1 as the entry's origin and closes.
  void set();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void closeMessage();

  DialogServices s_;
  int slot_;
  QImage picture_;
  PositionHooks hooks_;
  ScreenPoint grab_;
  bool dragging_ = false;
  QPointer<QWidget> message_;
};

inline constexpr const char* kPositionInstructions =
    "Drag image to the desired location with the left mouse button, then double-click on it (or press Enter) "
    "to set the position.  Press Esc to cancel.";

// Opens the position window for the entry of a slot: the picture loaded,
// reduced to the display's colours and fitted. Nothing (and the reason
// shown in a box, when there is one) when it cannot open. The window
// deletes itself when it closes.
PositionWindow* OpenPositionDialog(DialogServices services, int slot, PositionHooks hooks);

}  // namespace lumadex::config::ui
