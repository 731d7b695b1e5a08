// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pulse_sink.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace lumadex::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long one turn of the event loop may wait, so that a stop request is
// seen within this time.
constexpr int kTurnMicroseconds = 20000;
constexpr pa_usec_t kBufferMicroseconds = 200000;
// Extra time allowed for the server to play out what it holds.
constexpr auto kDrainSlack = std::chrono::seconds(5);

bool sampleFormat(const WavFormat& f, pa_sample_format_t& out) {
  switch (f.bitsPerSample) {
    case 8: out = PA_SAMPLE_U8; return f.coding == SampleCoding::UnsignedInt;
    case 16: out = PA_SAMPLE_S16LE; return f.coding == SampleCoding::SignedInt;
    case 24: out = PA_SAMPLE_S24LE; return f.coding == SampleCoding::SignedInt;
    case 32:
      out = f.coding == SampleCoding::Float ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_S32LE;
      return f.coding != SampleCoding::UnsignedInt;
    default: return false;
  }
}

// One connection: its own event loop, run on the calling thread.
class Connection {
 public:
  Connection() : loop_(pa_mainloop_new()) {}
  ~Connection() {
    if (stream_) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_mainloop_free(loop_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs the loop once, waiting at most one turn for something to happen.
  bool turn() {
    if (pa_mainloop_prepare(loop_, kTurnMicroseconds) < 0) return false;
    if (pa_mainloop_poll(loop_) < 0) return false;
    return pa_mainloop_dispatch(loop_) >= 0;
  }

  // Turns the loop until `done` holds; false on `failed`, a stop or the deadline.
  template <typename Done, typename Failed>
  bool until(Done done, Failed failed, const std::atomic<bool>& stop, Clock::time_point deadline) {
    while (!done()) {
      if (failed() || stop || Clock::now() > deadline || !turn()) return false;
    }
    return true;
  }

  pa_mainloop* loop_;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

}  // namespace

SinkOutcome PulseSink::play(const WavSound& sound, const std::atomic<bool>& stop) {
  pa_sample_spec sampleSpec{};
  if (!sampleFormat(sound.format, sampleSpec.format)) return SinkOutcome::NoDevice;
  sampleSpec.rate = sound.format.sampleRate;
  sampleSpec.channels = static_cast<std::uint8_t>(sound.format.channels);
  pa_channel_map map;
  if (!pa_sample_spec_valid(&sampleSpec) ||
      !pa_channel_map_init_extend(&map, sampleSpec.channels, PA_CHANNEL_MAP_WAVEEX))
    return SinkOutcome::NoDevice;

  Connection c;
  if (!c.loop_) return SinkOutcome::NoDevice;
  c.context_ = pa_context_new(pa_mainloop_get_api(c.loop_), "Lumadex32");
  if (!c.context_) return SinkOutcome::NoDevice;
  if (pa_context_connect(c.context_, server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                         nullptr) < 0)
    return SinkOutcome::NoDevice;

  auto connectDeadline = Clock::now() + connectTimeout_;
  auto contextState = [&] { return pa_context_get_state(c.context_); };
  if (!c.until([&] { return contextState() == PA_CONTEXT_READY; },
               [&] { return !PA_CONTEXT_IS_GOOD(contextState()); }, stop, connectDeadline))
    return stop ? SinkOutcome::Stopped : SinkOutcome::NoDevice;

  // Marked as an event sound, so that desktops mix it like their own alerts.
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
  c.stream_ = pa_stream_new_with_proplist(c.context_, "Picture sound", &sampleSpec, &map, props);
  pa_proplist_free(props);
  // A short buffer: the sound starts and ends on time, and the server runs
  // its device at a matching latency instead of its longest one.
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferMicroseconds, &sampleSpec));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  if (!c.stream_ ||
      pa_stream_connect_playback(c.stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
    return SinkOutcome::NoDevice;
  auto streamState = [&] { return pa_stream_get_state(c.stream_); };
  auto streamFailed = [&] { return !PA_STREAM_IS_GOOD(streamState()); };
  if (!c.until([&] { return streamState() == PA_STREAM_READY; }, streamFailed, stop, connectDeadline))
    return stop ? SinkOutcome::Stopped : SinkOutcome::NoDevice;

  // From here the sound has a device: whatever happens next, it counts as played.
  const auto& data = sound.samples;
  double seconds = static_cast<double>(data.size()) / (sound.format.frameBytes() * double(sampleSpec.rate));
  auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000)) + kDrainSlack;
  std::size_t offset = 0;
  while (offset < data.size()) {
    if (stop) return SinkOutcome::Stopped;
    if (streamFailed() || Clock::now() > deadline) return SinkOutcome::Played;
    std::size_t room = pa_stream_writable_size(c.stream_);
    if (room == static_cast<std::size_t>(-1)) return SinkOutcome::Played;
    if (room == 0) {
      if (!c.turn()) return SinkOutcome::Played;
      continue;
    }
    std::size_t n = std::min(room, data.size() - offset);
    n -= n % sound.format.frameBytes();
    if (n == 0) n = std::min<std::size_t>(sound.format.frameBytes(), data.size() - offset);
    if (pa_stream_write(c.stream_, data.data() + offset, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
      return SinkOutcome::Played;
    offset += n;
  }

  bool drained = false;
  pa_operation* op = pa_stream_drain(
      c.stream_, [](pa_stream*, int, void* flag) { *static_cast<bool*>(flag) = true; }, &drained);
  if (op) {
    c.until([&] { return drained; }, streamFailed, stop, deadline);
    if (!drained) pa_operation_cancel(op);  // its callback must not outlive `drained`
    pa_operation_unref(op);
  }
  return stop ? SinkOutcome::Stopped : SinkOutcome::Played;
}

}  // namespace lumadex::platform
