// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace lumadex::platform {
namespace {

QMessageBox::StandardButton ask(const std::string& title, const std::string& text,
                                QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text), buttons);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtDialogs::message(const std::string& text) { ask(title_, text, QMessageBox::Ok); }

Answer QtDialogs::askYesNo(const std::string& text) {
  return ask(title_, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Answer QtDialogs::askYesNoCancel(const std::string& text) {
  switch (ask(title_, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

std::optional<std::string> QtDialogs::input(const std::string& prompt, const std::string& title,
                                            const std::string& initial) {
  bool ok = false;
  QString text = QInputDialog::getText(nullptr, QString::fromStdString(title.empty() ? title_ : title),
                                       QString::fromStdString(prompt), QLineEdit::Normal,
                                       QString::fromStdString(initial), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

}  // namespace lumadex::platform
