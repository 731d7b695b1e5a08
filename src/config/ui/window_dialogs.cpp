// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/window_dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "config/ui/resize_dialogs.h"

namespace lumadex::config::ui {

std::optional<AddImageChoice> WindowCommandDialogs::chooseImagesToAdd(const std::string&, bool tiled) {
  // The chooser opens in the queue's image folder by itself.
  AddImageAnswer answer = ChooseImagesToAdd(parent_, services_(), tiled, chooserMemory_);
  if (answer.result.empty()) return std::nullopt;
  return AddImageChoice{answer.result, answer.tiled};
}

std::optional<ResizeChoice> WindowCommandDialogs::askResize(const queue::QueueEntry& current) {
  return RunEntryResizeDialog(parent_, services_(), current);
}

std::optional<DefaultResize> WindowCommandDialogs::askDefaultResize(const DefaultResize& current) {
  // The dialog edits the header's rules and writes them as it closes.
  DialogServices s = services_();
  RunDefaultResizeDialog(parent_, s);
  DefaultResize now = DefaultResizeOf(s.queue.header);
  if (now == current) return std::nullopt;
  return now;
}

void WindowCommandDialogs::positionImage(int, int slot) { OpenPositionDialog(services_(), slot, positionHooks); }

queue::DeleteChoice WindowCommandDialogs::askDelete(const std::string& path) {
  QMessageBox box(QMessageBox::Question, "Delete Image", QString::fromStdString("Delete " + path + "?"),
                  QMessageBox::NoButton, parent_);
  box.setObjectName("deleteImageBox");
  QPushButton* queueOnly = box.addButton("From &Queue Only", QMessageBox::AcceptRole);
  QPushButton* disk = box.addButton("From Queue and &Disk", QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(queueOnly);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == queueOnly) return queue::DeleteChoice::QueueOnly;
  if (box.clickedButton() == disk) return queue::DeleteChoice::QueueAndDisk;
  return queue::DeleteChoice::Cancel;
}

}  // namespace lumadex::config::ui
