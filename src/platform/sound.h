// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Picture sounds: a wave file played once, in the background, through the
// desktop's sound server (or straight to the sound card when no server
// answers). A sound still playing is never cut off; a request that comes
// meanwhile is skipped. Where there is no sound device at all, nothing is
// heard and nothing is said.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/wav_reader.h"

namespace lumadex::platform {

// What the saver calls; its result may be ignored.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts playing a wave file and returns at once: Started, Busy while an
  // earlier sound still plays (the new one is dropped), or why the file was
  // refused or cannot be played (nothing is played then, not even a
  // default sound).
  virtual SoundStatus PlayImageSound(const std::string& path) = 0;
};

enum class SinkOutcome { Played, Stopped, NoDevice };

// Something that plays decoded samples to the end, blocking, and gives up
// early when `stop` turns true. NoDevice means not a sample was taken.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual SinkOutcome play(const WavSound& sound, const std::atomic<bool>& stop) = 0;
};

// Plays through each sink in turn until one has a device.
class FirstAvailableSink final : public AudioSink {
 public:
  void add(std::unique_ptr<AudioSink> sink) { sinks_.push_back(std::move(sink)); }
  SinkOutcome play(const WavSound& sound, const std::atomic<bool>& stop) override;

 private:
  std::vector<std::unique_ptr<AudioSink>> sinks_;
};

// Loads the file on the caller's thread (bounded: at most `maxData` bytes
// of samples, regular files only) and plays it on a thread of its own.
class AsyncSoundPlayer final : public SoundPlayer {
 public:
  explicit AsyncSoundPlayer(std::unique_ptr<AudioSink> sink, std::size_t maxData = kWavDefaultMaxData);
  // Cuts off a sound still playing and waits for its thread.
  ~AsyncSoundPlayer() override;
  AsyncSoundPlayer(const AsyncSoundPlayer&) = delete;
  AsyncSoundPlayer& operator=(const AsyncSoundPlayer&) = delete;

  SoundStatus PlayImageSound(const std::string& path) override;

  bool playing() const;
  // Waits until no sound plays; false when `timeout` passed first.
  bool waitIdle(std::chrono::milliseconds timeout) const;
  // How the last started sound ended: Started when it reached a device
  // (played out or cut off), NoDevice when nothing could play it.
  SoundStatus lastOutcome() const;

 private:
  void run(WavSound sound);

  std::unique_ptr<AudioSink> sink_;
  std::size_t maxData_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable idle_;
  bool busy_ = false;
  SoundStatus last_ = SoundStatus::Started;
  std::thread worker_;
};

struct SoundOutputOptions {
  // The sound server to use; empty lets the client library choose
  // (PULSE_SERVER, then the user's own server). Never started on demand.
  std::string pulseServer;
  // The sound card device used when no server answers.
  std::string alsaDevice = "default";
  std::size_t maxData = kWavDefaultMaxData;
};

// The player the saver uses: the sound server first, then the sound card.
std::unique_ptr<AsyncSoundPlayer> MakeSystemSoundPlayer(const SoundOutputOptions& options = {});

}  // namespace lumadex::platform
