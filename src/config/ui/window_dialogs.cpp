// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/window_dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "config/ui/resize_dialogs.h"
#include "config/ui/sound_form.h"

namespace lumadex::config::ui {

// chooserMemory_ is passed on each use so the chooser reopens where it was. An empty result means
// the chooser was cancelled and gives nullopt.
std::optional<AddImageChoice> WindowCommandDialogs::chooseImagesToAdd(const std::string&, bool tiled) {
  // The chooser opens in the queue's image folder by itself.
  AddImageAnswer answer = ChooseImagesToAdd(parent_, services(), tiled, chooserMemory_);
  if (answer.result.empty()) return std::nullopt;
  return AddImageChoice{answer.result, answer.tiled};
}

std::optional<ResizeChoice> WindowCommandDialogs::askResize(const queue::QueueEntry& current) {
  return RunEntryResizeDialog(parent_, services(), current);
}

// The dialog is always run. A result comes back only when the header's rules differ afterwards, so
// closing without a change gives nullopt.
std::optional<DefaultResize> WindowCommandDialogs::askDefaultResize(const DefaultResize& current) {
  // The dialog edits the header's rules and writes them as it closes.
  DialogServices s = services();
  RunDefaultResizeDialog(parent_, s);
  DefaultResize now = DefaultResizeOf(s.queue.header);
  if (now == current) return std::nullopt;
  return now;
}

// position_ keeps the open position window, which positionWindow hands to the message window so it
// can sit over it.
void WindowCommandDialogs::positionImage(int, int slot) {
  position_ = OpenPositionDialog(services(), slot, positionHooks);
}

queue::DeleteChoice WindowCommandDialogs::askDelete(const std::string&) {
  DeleteForm form(parent_, severalSelected && severalSelected());
  form.exec();
  return form.choice();
}

void WindowCommandDialogs::soundOptions(int mode, const std::vector<int>& positions) {
  if (!services) return;
  SoundForm form(parent_, services(), mode, positions);
  // When the form says it closes at once, it is never shown.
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

bool WindowCommandDialogs::followFolders() {
  if (!services) return false;
  FollowFoldersDialog dialog(parent_, services(), ChooseFollowedFolder);
  dialog.exec();
  // Only a change to the queue is reported, whether or not the dialog was cancelled.
  return dialog.rules().queueChanged();
}

void WindowCommandDialogs::about() {
  // While the thumbnail window exists, About is owned by it and so sits over it.
  AboutWindow window(thumbnails_ ? static_cast<QWidget*>(thumbnails_.data()) : parent_);
  window.exec();
}

// Only one thumbnail window exists at a time; a second call brings it forward. It has no parent,
// so it stands on its own while the configuration window hides.
void WindowCommandDialogs::showThumbnails() {
  if (!services || !browserWiring) return;
  if (thumbnails_) {
    thumbnails_->showNormal();
    thumbnails_->raise();
    thumbnails_->activateWindow();
    return;
  }
  BrowserWiring w = browserWiring();
  if (!w.chooseImage) {
    w.chooseImage = [this] {
      auto chosen = chooseImagesToAdd(services().queue.imageFolder, false);
      return chosen ? chosen->files : std::string();
    };
  }
  // In the browser, the delete dialog never offers the several-rows choice.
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
  // The message window is made on first use and then reused until closeMessageWindow.
  if (!message_) message_ = new MessageWindow(parent_);
  message_->showText(text, positionWindow ? positionWindow() : nullptr);
}

void WindowCommandDialogs::closeMessageWindow() {
  // deleteLater lets any event the window is handling finish first; the QPointer empties once it
  // is gone.
  if (message_) message_->deleteLater();
  message_ = nullptr;
}

}  // namespace lumadex::config::ui
