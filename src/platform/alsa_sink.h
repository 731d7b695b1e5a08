// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Plays samples straight to an ALSA device, for systems without a sound
// server. The library's own error printing is turned off: a machine without
// a sound card stays quiet.
#pragma once

#include <string>

#include "platform/sound.h"

namespace lumadex::platform {

class AlsaSink final : public AudioSink {
 public:
  explicit AlsaSink(std::string device = "default") : device_(std::move(device)) {}
  SinkOutcome play(const WavSound& sound, const std::atomic<bool>& stop) override;

 private:
  std::string device_;
};

}  // namespace lumadex::platform
