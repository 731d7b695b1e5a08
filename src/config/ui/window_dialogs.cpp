// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/window_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "config/ui/sound_form.h"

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

queue::DeleteChoice WindowCommandDialogs::askDelete(const std::string&) {
  DeleteForm form(parent_, severalSelected && severalSelected());
  form.exec();
  return form.choice();
}

void WindowCommandDialogs::soundOptions(int mode, const std::vector<int>& positions) {
  if (!services) return;
  SoundForm form(parent_, services(), mode, positions);
  if (form.closesAtOnce()) return;
  form.exec();
}

bool WindowCommandDialogs::askGamma() {
  if (!services) return false;
  GammaCorr dialog(parent_, services());
  return dialog.exec() == QDialog::Accepted;
}

void WindowCommandDialogs::defaultOrigin() {
  if (!services) return;
  OriginDialog dialog(parent_, services());
  dialog.exec();
}

void WindowCommandDialogs::temporaryFolder() {
  if (!services) return;
  TempFolderDialog dialog(parent_, services(), ChooseTempFolder);
  dialog.exec();
}

void WindowCommandDialogs::about() {
  AboutWindow window(thumbnails_ ? static_cast<QWidget*>(thumbnails_.data()) : parent_);
  window.exec();
}

void WindowCommandDialogs::showThumbnails() {
  if (!services || !browserWiring) return;
  if (thumbnails_) {
    thumbnails_->showNormal();
    thumbnails_->raise();
    return;
  }
  BrowserWiring w = browserWiring();
  if (!w.chooseImage) {
    w.chooseImage = [this] {
      auto chosen = chooseImagesToAdd(services().queue.imageFolder, false);
      return chosen ? chosen->files : std::string();
    };
  }
  w.askDelete = [this] {
    DeleteForm form(thumbnails_, false);
    form.exec();
    return form.choice();
  };
  w.about = [this] { about(); };
  thumbnails_ = new ThumbnailWindow(nullptr, services(), std::move(w));
  thumbnails_->start();
}

void WindowCommandDialogs::showMessageWindow(const std::string& text) {
  if (!message_) message_ = new MessageWindow(parent_);
  message_->showText(text, positionWindow ? positionWindow() : nullptr);
}

void WindowCommandDialogs::closeMessageWindow() {
  if (message_) message_->deleteLater();
  message_ = nullptr;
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
