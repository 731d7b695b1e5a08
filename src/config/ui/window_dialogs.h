// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Stand-in dialogs for the configuration window until its own image dialogs
// exist: Qt's file dialog for the add-image and queue-file choosers, a
// the program's own windows for the delete, sound, gamma, default-origin,
// temporary-folder and about dialogs, the message window and the
// thumbnail browser.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "config/command_dialogs.h"
#include "config/ui/dialog_services.h"
#include "config/ui/small_dialogs.h"
#include "config/ui/thumbnail_window.h"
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
  void soundOptions(int mode, const std::vector<int>& positions) override;
  bool askGamma() override;
  void defaultOrigin() override;
  void temporaryFolder() override;
  void about() override;
  void showThumbnails() override;
  void showMessageWindow(const std::string& text) override;
  void closeMessageWindow() override;

  // What the image dialogs and the thumbnail browser reach, given by the
  // configuration window once its list exists.
  std::function<DialogServices()> services;
  std::function<BrowserWiring()> browserWiring;
  // True while the delete dialog is asked about several rows.
  std::function<bool()> severalSelected;
  // The position window, while an image is positioned (the message window
  // then has its OK button and sits over it).
  std::function<QWidget*()> positionWindow;
  ThumbnailWindow* thumbnails() const { return thumbnails_; }
  MessageWindow* messageWindow() const { return message_; }

 private:
  QWidget* parent_;
  platform::Dialogs& boxes_;
  QPointer<ThumbnailWindow> thumbnails_;
  QPointer<MessageWindow> message_;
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
