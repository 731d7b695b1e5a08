// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A sound player for tests: it plays nothing and remembers every request.
#pragma once

#include <string>
#include <vector>

#include "platform/sound.h"

namespace lumadex::platform {

class RecordingSoundPlayer final : public SoundPlayer {
 public:
  // Every path asked for, skipped ones included, in order.
  std::vector<std::string> requests;
  // The paths that were started.
  std::vector<std::string> played;
  // While set, every request answers Busy, as the real player does while a
  // sound still plays.
  bool busy = false;

  SoundStatus PlayImageSound(const std::string& path) override {
    requests.push_back(path);
    if (busy) return SoundStatus::Busy;
    played.push_back(path);
    return SoundStatus::Started;
  }
};

}  // namespace lumadex::platform
