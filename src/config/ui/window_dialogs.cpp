// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/window_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace lumadex::config::ui {

namespace {
const char* kImageFilter =
    "Images (*.bmp *.rle *.dib *.gif *.pcx *.tga *.tif *.tiff *.jpg *.jpeg *.png *.ico *.webp *.avif *.heif *.heic "
    "*.jxl);;All files (*)";
}

std::optional<AddImageChoice> WindowCommandDialogs::chooseImagesToAdd(const std::string& folder, bool tiled) {
  const QStringList files =
      QFileDialog::getOpenFileNames(parent_, "Add Image", QString::fromStdString(folder), kImageFilter);
  if (files.isEmpty()) return std::nullopt;
  // The first file with its full path, the others by name: they share one folder.
  std::string text = files.front().toStdString();
  for (qsizetype i = 1; i < files.size(); ++i) text += "\t" + QFileInfo(files[i]).fileName().toStdString();
  return AddImageChoice{text, tiled};
}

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

std::optional<std::string> WindowQueueFileChooser::choose(queue::ChooserMode mode, const std::string& folder,
                                                          const std::string& fileName) {
  const QString caption = queue::chooserCaption(mode);
  const QString start = QString::fromStdString(folder + fileName);
  QString chosen;
  switch (mode) {
    case queue::ChooserMode::OpenQueue:
      chosen = QFileDialog::getSaveFileName(parent_, caption, start, "Queues (*.qu2 *.que)", nullptr,
                                            QFileDialog::DontConfirmOverwrite);
      break;
    case queue::ChooserMode::SaveQueue:
      chosen = QFileDialog::getSaveFileName(parent_, caption, start, "Queues (*.qu2)", nullptr,
                                            QFileDialog::DontConfirmOverwrite);
      break;
    case queue::ChooserMode::SelectRelinkFolder:
      chosen = QFileDialog::getExistingDirectory(parent_, caption, QString::fromStdString(folder));
      if (!chosen.isEmpty() && !chosen.endsWith('/')) chosen += '/';
      break;
  }
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

}  // namespace lumadex::config::ui
