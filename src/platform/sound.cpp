// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound.h"

#include <system_error>
#include <utility>
#include <variant>

#include "platform/alsa_sink.h"
#include "platform/pulse_sink.h"

namespace lumadex::platform {

SinkOutcome FirstAvailableSink::play(const WavSound& sound, const std::atomic<bool>& stop) {
  // Sinks are tried in the order they were added. Only NoDevice moves on to the next sink; any
  // other outcome ends the search.
  for (auto& sink : sinks_) {
    if (stop) return SinkOutcome::Stopped;
    SinkOutcome outcome = sink->play(sound, stop);
    if (outcome != SinkOutcome::NoDevice) return outcome;
  }
  return SinkOutcome::NoDevice;
}

AsyncSoundPlayer::AsyncSoundPlayer(std::unique_ptr<AudioSink> sink, std::size_t maxData)
    : sink_(std::move(sink)), maxData_(maxData) {}

AsyncSoundPlayer::~AsyncSoundPlayer() {
  // stop_ is what lets a sink in progress give up early, and the worker must end before the
  // members it uses are destroyed.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

SoundStatus AsyncSoundPlayer::PlayImageSound(const std::string& path) {
  {
    // busy_ is claimed under the lock, so of two concurrent callers only one proceeds.
    std::lock_guard lock(mutex_);
    if (busy_) return SoundStatus::Busy;
    busy_ = true;  // held while loading, so a second caller is skipped too
  }
  // Loading runs outside the lock, and busy_ stays set throughout it.
  WavResult loaded = LoadWavFile(path, maxData_);
  if (auto* status = std::get_if<SoundStatus>(&loaded)) {
    std::lock_guard lock(mutex_);
    busy_ = false;
    idle_.notify_all();
    return *status;
  }
  // The previous thread has finished its sound; only its exit is left.
  if (worker_.joinable()) worker_.join();
  try {
    worker_ = std::thread(&AsyncSoundPlayer::run, this, std::move(std::get<WavSound>(loaded)));
  } catch (const std::system_error&) {
    // No thread to play on: the sound is dropped like one without a device.
    std::lock_guard lock(mutex_);
    busy_ = false;
    last_ = SoundStatus::NoDevice;
    idle_.notify_all();
    return SoundStatus::NoDevice;
  }
  return SoundStatus::Started;
}

void AsyncSoundPlayer::run(WavSound sound) {
  SinkOutcome outcome = sink_->play(sound, stop_);
  std::lock_guard lock(mutex_);
  // Every outcome other than NoDevice, including Stopped, is recorded as Started.
  last_ = outcome == SinkOutcome::NoDevice ? SoundStatus::NoDevice : SoundStatus::Started;
  busy_ = false;
  idle_.notify_all();
}

bool AsyncSoundPlayer::playing() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

bool AsyncSoundPlayer::waitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // This returns false when the timeout passes while a sound is still busy.
  return idle_.wait_for(lock, timeout, [this] { return !busy_; });
}

SoundStatus AsyncSoundPlayer::lastOutcome() const {
  std::lock_guard lock(mutex_);
  return last_;
}

std::unique_ptr<AsyncSoundPlayer> MakeSystemSoundPlayer(const SoundOutputOptions& options) {
  auto chain = std::make_unique<FirstAvailableSink>();
  // Pulse is tried first, and ALSA only when it has no device.
  chain->add(std::make_unique<PulseSink>(options.pulseServer));
  chain->add(std::make_unique<AlsaSink>(options.alsaDevice));
  return std::make_unique<AsyncSoundPlayer>(std::move(chain), options.maxData);
}

}  // namespace lumadex::platform
