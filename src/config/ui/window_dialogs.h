// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The dialogs that the queue list's commands open, as the configuration
// window shows them: the program's own chooser, the resize dialogs and the
// position window. Still stand-ins: a three-button question for deleting,
// and nothing at all for the sound, gamma, default-origin,
// temporary-folder and about dialogs and the message window (those
// commands then change nothing).
#pragma once

#include <QWidget>

#include <functional>

#include "config/command_dialogs.h"
#include "config/ui/chooser_dialog.h"
#include "config/ui/dialog_services.h"
#include "config/ui/position_window.h"

namespace lumadex::config::ui {

class WindowCommandDialogs : public CommandDialogs {
 public:
  WindowCommandDialogs(QWidget* parent, platform::Dialogs& boxes, std::function<DialogServices()> services)
      : parent_(parent), boxes_(boxes), services_(std::move(services)) {}
  platform::Dialogs& boxes() override { return boxes_; }
  std::optional<AddImageChoice> chooseImagesToAdd(const std::string& folder, bool tiled) override;
  queue::DeleteChoice askDelete(const std::string& path) override;
  std::optional<ResizeChoice> askResize(const queue::QueueEntry& current) override;
  std::optional<DefaultResize> askDefaultResize(const DefaultResize& current) override;
  void positionImage(int position, int slot) override;
  void soundOptions(int, const std::vector<int>&) override {}
  bool askGamma() override { return false; }
  void defaultOrigin() override {}
  void temporaryFolder() override {}
  void about() override {}
  void showThumbnails() override {}
  void showMessageWindow(const std::string&) override {}
  void closeMessageWindow() override {}

  // The window hides while the position window is open and comes back after.
  PositionHooks positionHooks;

 private:
  QWidget* parent_;
  platform::Dialogs& boxes_;
  std::function<DialogServices()> services_;
  // The add-image chooser comes back to the first visible row of its last use.
  ChooserMemory chooserMemory_;
};

}  // namespace lumadex::config::ui
