// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A label that reports mouse releases on itself: the tab captions and the
// toolbar pictures.
#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace lumadex::config::ui {

class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  // The move arrows answer every mouse button; the other pictures the left one.
  void setAnyButton(bool any) { anyButton_ = any; }

 signals:
  void pressed();
  void released();
  // A release wherever the mouse is, for controls held down (the arrows).
  void releasedAnywhere();

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (takes(e)) emit pressed();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!takes(e)) return;
    emit releasedAnywhere();
    if (rect().contains(e->position().toPoint())) emit released();
  }

 private:
  bool takes(const QMouseEvent* e) const { return anyButton_ || e->button() == Qt::LeftButton; }
  bool anyButton_ = false;
};

}  // namespace lumadex::config::ui
