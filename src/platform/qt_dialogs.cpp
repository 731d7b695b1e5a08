// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace lumadex::platform {
namespace {

// Windows of ours that stay on top of the others (the loading window of a
// drop) step aside while a box is up, so that no box is ever hidden under
// them, buttons and all; they come back when it closes.
class StepAside {
 public:
  StepAside() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->property(kStepsAsideForBoxes).toBool()) {
        aside_.emplace_back(w);
        w->hide();
      }
  }
  ~StepAside() {
    for (const QPointer<QWidget>& w : aside_)
      if (w) w->show();
  }
  StepAside(const StepAside&) = delete;
  StepAside& operator=(const StepAside&) = delete;

 private:
  std::vector<QPointer<QWidget>> aside_;
};

// The box comes up in front and takes the keyboard.
void bringForward(QWidget* box) {
  box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  QTimer::singleShot(0, box, [box] {
    box->raise();
    box->activateWindow();
  });
}

QMessageBox::StandardButton ask(const std::string& title, const std::string& text,
                                QMessageBox::StandardButtons buttons) {
  StepAside aside;
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text), buttons);
  box.setObjectName("messageBox");
  // A box narrower than its title would have the title shortened by the
  // window manager: a row as wide as the title, beside the frame's buttons,
  // keeps it whole.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const QFontMetrics fm(box.font());
    const int width = fm.horizontalAdvance(box.windowTitle()) + 4 * fm.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  bringForward(&box);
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
  StepAside aside;
  QInputDialog box;
  box.setObjectName("inputBox");
  box.setWindowTitle(QString::fromStdString(title.empty() ? title_ : title));
  box.setLabelText(QString::fromStdString(prompt));
  box.setTextEchoMode(QLineEdit::Normal);
  box.setTextValue(QString::fromStdString(initial));
  bringForward(&box);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}

}  // namespace lumadex::platform
