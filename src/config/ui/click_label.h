// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A label that reports mouse releases on itself: the tab captions and the
// toolbar pictures. It is a button to the keyboard (Tab reaches it, Return
// or Space presses it) and to a screen reader (a button, or a page tab, with
// a press action, named by its accessible name, its text or its tooltip).
#pragma once

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace lumadex::config::ui {

class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickLabel(QWidget* parent = nullptr) : QLabel(parent) { setUp(); }
  explicit ClickLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) { setUp(); }

  // The move arrows answer every mouse button; the other pictures the left one.
  void setAnyButton(bool any) { anyButton_ = any; }
  // What a screen reader calls it: a button unless said otherwise.
  void setAccessibleRole(QAccessible::Role role) { role_ = role; }
  QAccessible::Role accessibleRole() const { return role_; }
  // A press and a release on it, as a click of the mouse gives.
  void click() {
    emit pressed();
    emit releasedAnywhere();
    emit released();
  }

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
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void setUp();
  bool takes(const QMouseEvent* e) const { return anyButton_ || e->button() == Qt::LeftButton; }
  bool anyButton_ = false;
  QAccessible::Role role_ = QAccessible::Button;
};

}  // namespace lumadex::config::ui
