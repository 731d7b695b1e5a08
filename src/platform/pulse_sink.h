// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Plays samples through a PulseAudio-protocol sound server (PulseAudio
// itself, or PipeWire's pulse server on newer desktops).
#pragma once

#include <chrono>
#include <string>

#include "platform/sound.h"

namespace lumadex::platform {

class PulseSink final : public AudioSink {
 public:
  // `server` empty: the client library's own choice. A server is never
  // started on demand; when none answers within `connectTimeout` the sink
  // reports NoDevice.
  explicit PulseSink(std::string server = {},
                     std::chrono::milliseconds connectTimeout = std::chrono::seconds(3))
      : server_(std::move(server)), connectTimeout_(connectTimeout) {}
  SinkOutcome play(const WavSound& sound, const std::atomic<bool>& stop) override;

 private:
  std::string server_;
  std::chrono::milliseconds connectTimeout_;
};

}  // namespace lumadex::platform
