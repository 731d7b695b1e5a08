// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Everything the queue commands reach: the environment (screen size, the
// current queue path, the Loading flag), the queue's state, the boxes, the
// chooser, the setting "QueueName" and the window observer.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "common/environment.h"
#include "platform/dialogs.h"
#include "queue/chooser.h"
#include "queue/observer.h"
#include "queue/state.h"

namespace lumadex::queue {

// Defaults that new entries take from settings and the window.
struct NewEntryDefaults {
  bool tiled = false;  // the Tiled / Single Image choice
  Int16 originX = 0;   // "DefaultWallpaperOriginX"
  Int16 originY = 0;   // "DefaultWallpaperOriginY"
};

struct QueueContext {
  Environment& env;
  QueueState& state;
  platform::Dialogs& dialogs;
  QueueFileChooser* chooser = nullptr;
  // Writes the setting "QueueName".
  std::function<void(const std::string&)> writeQueueName;
  QueueObserver* observer = nullptr;
  NewEntryDefaults newEntry;
  // The file the desktop shows as its wallpaper now ("Wallpaper" of the
  // desktop values); the wallpaper bitmap is never removed while it is that
  // file, nor when this is not set.
  std::function<std::string()> currentWallpaper;

  QueueObserver& ui() {
    static QueueObserver none;
    return observer ? *observer : none;
  }
  // "QueueName" is always a full path: a saver started from another
  // folder must find the same file.
  void saveQueueName(const std::string& path) {
    if (!writeQueueName) return;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    writeQueueName(ec ? path : full.lexically_normal().string());
  }
};

}  // namespace lumadex::queue
