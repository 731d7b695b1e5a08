// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the image dialogs reach: the program's state, the settings store,
// the message boxes, the help viewer and the sound player; and the one
// conversion they share, a decoded picture as a Qt image.
#pragma once

#include <QImage>

#include <string>

#include "common/environment.h"
#include "imaging/image.h"
#include "imaging/work_flags.h"
#include "platform/dialogs.h"
#include "platform/registry.h"
#include "queue/state.h"
#include "settings/settings.h"

namespace lumadex::platform {
class HelpHolder;
class SoundPlayer;
}  // namespace lumadex::platform

namespace lumadex::config::ui {

struct DialogServices {
  Environment& env;
  settings::SettingsValues& values;
  queue::QueueState& queue;
  imaging::ImageWorkFlags& work;
  const platform::Registry& registry;
  platform::Dialogs& boxes;
  std::string profilePath;
  platform::HelpHolder* help = nullptr;    // may be null
  platform::SoundPlayer* sound = nullptr;  // may be null: sounds are then not heard
};

// A deep copy of a decoded picture (its B, G, R, X bytes are Qt's RGB32).
inline QImage ToQImage(const imaging::Image& picture) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  QImage view(picture.pixels.data(), picture.width, picture.height, static_cast<qsizetype>(picture.stride()),
              QImage::Format_RGB32);
  return view.copy();
}

// A colour value of the settings (red in the low byte) as a Qt colour.
inline QColor ColorOfSetting(Int32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace lumadex::config::ui
