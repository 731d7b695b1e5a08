// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Stand-in dialogs for the configuration window until its own image dialogs
// exist: Qt's file dialog for the add-image and queue-file choosers, a
// three-button question for deleting, and nothing at all for the resize,
// position, sound, gamma, default-origin, temporary-folder and about
// dialogs and the message window (those commands then change nothing).
#pragma once

#include <QWidget>

#include "config/command_dialogs.h"
#include "queue/chooser.h"

namespace lumadex::config::ui {

class WindowCommandDialogs : public CommandDialogs {
 public:
  WindowCommandDialogs(QWidget* parent, platform::Dialogs& boxes) : parent_(parent), boxes_(boxes) {}
  platform::Dialogs& boxes() override { return boxes_; }
  std::optional<AddImageChoice> chooseImagesToAdd(const std::string& folder, bool tiled) override;
  queue::DeleteChoice askDelete(const std::string& path) override;
  std::optional<ResizeChoice> askResize(const queue::QueueEntry&) override { return std::nullopt; }
  std::optional<DefaultResize> askDefaultResize(const DefaultResize&) override { return std::nullopt; }
  void positionImage(int, int) override {}
  void soundOptions(int, const std::vector<int>&) override {}
  bool askGamma() override { return false; }
  void defaultOrigin() override {}
  void temporaryFolder() override {}
  void about() override {}
  void showThumbnails() override {}
  void showMessageWindow(const std::string&) override {}
  void closeMessageWindow() override {}

 private:
  QWidget* parent_;
  platform::Dialogs& boxes_;
};

class WindowQueueFileChooser : public queue::QueueFileChooser {
 public:
  explicit WindowQueueFileChooser(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> choose(queue::ChooserMode mode, const std::string& folder,
                                    const std::string& fileName) override;

 private:
  QWidget* parent_;
};

}  // namespace lumadex::config::ui
