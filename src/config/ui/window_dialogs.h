// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The dialogs that the queue list's commands open, as the configuration
// window shows them: the program's own chooser, the resize dialogs, the
// position window, the delete, sound, gamma, default-origin,
// temporary-folder and about dialogs, the message window and the
// thumbnail browser.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "config/command_dialogs.h"
#include "config/ui/chooser_dialog.h"
#include "config/ui/dialog_services.h"
#include "config/ui/position_window.h"
#include "config/ui/small_dialogs.h"
#include "config/ui/thumbnail_window.h"

namespace lumadex::config::ui {

class WindowCommandDialogs : public CommandDialogs {
 public:
  WindowCommandDialogs(QWidget* parent, platform::Dialogs& boxes, std::function<DialogServices()> services)
      : services(std::move(services)), parent_(parent), boxes_(boxes) {
    positionWindow = [this] { return static_cast<QWidget*>(position_.data()); };
  }
  platform::Dialogs& boxes() override { return boxes_; }
  std::optional<AddImageChoice> chooseImagesToAdd(const std::string& folder, bool tiled) override;
  queue::DeleteChoice askDelete(const std::string& path) override;
  std::optional<ResizeChoice> askResize(const queue::QueueEntry& current) override;
  std::optional<DefaultResize> askDefaultResize(const DefaultResize& current) override;
  void positionImage(int position, int slot) override;
  void soundOptions(int mode, const std::vector<int>& positions) override;
  bool askGamma() override;
  void defaultOrigin() override;
  void temporaryFolder() override;
  bool followFolders() override;
  void about() override;
  void showThumbnails() override;
  void showMessageWindow(const std::string& text) override;
  void closeMessageWindow() override;

  // What the image dialogs and the thumbnail browser reach, given by the
  // configuration window.
  std::function<DialogServices()> services;
  std::function<BrowserWiring()> browserWiring;
  // True while the delete dialog is asked about several rows.
  std::function<bool()> severalSelected;
  // The position window, while an image is positioned (the message window
  // then has its OK button and sits over it).
  std::function<QWidget*()> positionWindow;
  ThumbnailWindow* thumbnails() const { return thumbnails_; }
  MessageWindow* messageWindow() const { return message_; }

  // The window hides while the position window is open and comes back after.
  PositionHooks positionHooks;

 private:
  QWidget* parent_;
  platform::Dialogs& boxes_;
  // The add-image chooser comes back to the first visible row of its last use.
  ChooserMemory chooserMemory_;
  QPointer<ThumbnailWindow> thumbnails_;
  QPointer<MessageWindow> message_;
  QPointer<PositionWindow> position_;
};

}  // namespace lumadex::config::ui
