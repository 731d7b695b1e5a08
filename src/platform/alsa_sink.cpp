// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/alsa_sink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace lumadex::platform {
namespace {

// Buffer latency asked of snd_pcm_set_params: 200000 µs, a fifth of a second.
constexpr unsigned kLatencyMicroseconds = 200000;
// Bounds each wait and each drain sleep, so a stop is seen within about 20 ms.
constexpr int kWaitMilliseconds = 20;
// At most this many frames per write; the stop flag is checked between writes.
constexpr snd_pcm_uframes_t kChunkFrames = 4096;

// Swallows every message the library would print.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

void silenceLibrary() {
  static std::once_flag once;
  // call_once sets the handler once per process, even when plays start on several threads.
  std::call_once(once, [] { snd_lib_error_set_handler(&quietErrors); });
}

// Chooses the ALSA format from the width. It returns false when the coding does not match, such as
// 16-bit unsigned or 32-bit unsigned, and play then reports NoDevice.
bool pcmFormat(const WavFormat& f, snd_pcm_format_t& out) {
  switch (f.bitsPerSample) {
    case 8: out = SND_PCM_FORMAT_U8; return f.coding == SampleCoding::UnsignedInt;
    case 16: out = SND_PCM_FORMAT_S16_LE; return f.coding == SampleCoding::SignedInt;
    case 24: out = SND_PCM_FORMAT_S24_3LE; return f.coding == SampleCoding::SignedInt;
    case 32:
      out = f.coding == SampleCoding::Float ? SND_PCM_FORMAT_FLOAT_LE : SND_PCM_FORMAT_S32_LE;
      return f.coding != SampleCoding::UnsignedInt;
    default: return false;
  }
}

// Closes the device on every return from play.
struct Pcm {
  snd_pcm_t* handle = nullptr;
  ~Pcm() {
    if (handle) snd_pcm_close(handle);
  }
};

}  // namespace

SinkOutcome AlsaSink::play(const WavSound& sound, const std::atomic<bool>& stop) {
  silenceLibrary();
  snd_pcm_format_t format;
  if (!pcmFormat(sound.format, format)) return SinkOutcome::NoDevice;
  Pcm pcm;
  // Non-blocking, so that a device held by another program fails at once
  // and every wait below stays short enough to notice a stop.
  if (snd_pcm_open(&pcm.handle, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    // Cleared so the destructor does not close a handle from a failed open.
    pcm.handle = nullptr;
    return SinkOutcome::NoDevice;
  }
  if (snd_pcm_set_params(pcm.handle, format, SND_PCM_ACCESS_RW_INTERLEAVED, sound.format.channels,
                         sound.format.sampleRate, 1, kLatencyMicroseconds) < 0)
    return SinkOutcome::NoDevice;

  const std::size_t frameBytes = sound.format.frameBytes();
  // Whole frames only: 10 bytes of 4-byte frames give 2 frames, and the 2 bytes left over are not
  // played.
  const snd_pcm_uframes_t total = sound.samples.size() / frameBytes;
  snd_pcm_uframes_t done = 0;
  while (done < total) {
    if (stop) {
      snd_pcm_drop(pcm.handle);
      return SinkOutcome::Stopped;
    }
    snd_pcm_uframes_t n = std::min(total - done, kChunkFrames);
    snd_pcm_sframes_t written = snd_pcm_writei(pcm.handle, sound.samples.data() + done * frameBytes, n);
    // The buffer is full. Wait up to 20 ms for room, then try the same frames again.
    if (written == -EAGAIN) {
      snd_pcm_wait(pcm.handle, kWaitMilliseconds);
    } else if (written < 0) {
      // Underruns and suspends are recovered quietly. If recovery fails, play ends with Played.
      if (snd_pcm_recover(pcm.handle, static_cast<int>(written), 1) < 0) return SinkOutcome::Played;
    } else {
      // A short write moves on only by the frames it accepted.
      done += static_cast<snd_pcm_uframes_t>(written);
    }
  }
  // A sound shorter than the buffer has not started by itself yet.
  if (snd_pcm_state(pcm.handle) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm.handle);
  // Waits until the queued frames have played (the delay reaches zero), the device stops running,
  // or a stop is asked for.
  while (!stop && snd_pcm_state(pcm.handle) == SND_PCM_STATE_RUNNING) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm.handle, &delay) < 0 || delay <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMilliseconds));
  }
  // Drops whatever is still queued, on both the stop path and the played-out path.
  snd_pcm_drop(pcm.handle);
  return stop ? SinkOutcome::Stopped : SinkOutcome::Played;
}

}  // namespace lumadex::platform
