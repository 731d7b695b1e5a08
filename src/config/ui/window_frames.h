// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the dialogs share about their frames and boxes: the buttons they ask
// the window manager for, centring on their owner, and text boxes that
// select their text when entered.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace lumadex::config::ui {

// A dialog's frame: a title bar, never a minimise or maximise button, and a
// close button only when `closeBox` (its close then acts as the dialog's
// Cancel).
inline Qt::WindowFlags DialogFrame(bool closeBox) {
  Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closeBox) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return f;
}

// Centres a window on its owner's frame (on the screen when there is none).
inline void CentreOn(QWidget* window, const QWidget* owner) {
  QRect around;
  if (owner && owner->isVisible()) around = owner->frameGeometry();
  else if (const QScreen* s = window->screen()) around = s->availableGeometry();
  if (around.isValid()) window->move(around.center() - window->rect().center());
}

// Entering the box selects its whole text, so that typing replaces it.
class SelectAllOnFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn)
      if (auto* box = qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, box, [box] { box->selectAll(); });
    return false;
  }
};

inline void SelectTextOnFocus(QLineEdit* box) {
  static SelectAllOnFocus* filter = new SelectAllOnFocus(qApp);
  box->installEventFilter(filter);
}

}  // namespace lumadex::config::ui
