// SPDX-License-Identifier: GPL-3.0-or-later
// Hearing what reaches the test sound server: a recording of the monitor of
// its sink "lumadex_test" (scripts/start-test-audio starts such a server
// and sets PULSE_SERVER), and the power of one frequency in it.
#pragma once

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace lumadex::testing {

// Signal power at one frequency (the Goertzel filter).
inline double PowerAt(const std::vector<std::int16_t>& x, double hz, double rate) {
  const double k = 2 * std::cos(2 * std::numbers::pi * hz / rate);
  double s1 = 0, s2 = 0;
  for (std::int16_t v : x) {
    const double s0 = v + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

inline double Rms(const std::vector<std::int16_t>& x) {
  if (x.empty()) return 0;
  double sum = 0;
  for (std::int16_t v : x) sum += double(v) * v;
  return std::sqrt(sum / double(x.size()));
}

// Records the test sink's monitor, mono 16-bit, for a fixed time on a
// thread of its own, from start() until samples() returns.
class SinkRecorder {
 public:
  static constexpr std::uint32_t kRate = 44100;

  SinkRecorder() = default;
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;
  ~SinkRecorder() {
    if (reader_.joinable()) reader_.join();
    if (stream_) pa_simple_free(stream_);
  }

  // Why the sink cannot be recorded ("" when it can): no PULSE_SERVER, or
  // no server with the test sink there. Tests skip on a non-empty answer.
  std::string open() {
    const char* server = std::getenv("PULSE_SERVER");
    if (server == nullptr || *server == '\0')
      return "PULSE_SERVER is not set: start a private server with `eval \"$(scripts/start-test-audio)\"`";
    if (!connect()) return std::string("no sound server with the sink lumadex_test at ") + server + ": " + error();
    return {};
  }

  // Starts recording `seconds` of sound from now, on a stream of its own:
  // one left unread since open() would hand out what it kept meanwhile.
  void start(double seconds) {
    if (stream_) pa_simple_free(stream_);
    samples_.assign(static_cast<std::size_t>(seconds * kRate), 0);
    if (!connect()) {
      samples_.clear();
      return;
    }
    reader_ = std::thread([this] {
      if (pa_simple_read(stream_, samples_.data(), samples_.size() * 2, &error_) < 0) samples_.clear();
    });
  }

  // Waits for the recording; empty when reading failed (error() says why).
  const std::vector<std::int16_t>& samples() {
    if (reader_.joinable()) reader_.join();
    return samples_;
  }
  std::string error() const { return pa_strerror(error_); }

 private:
  bool connect() {
    pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
    stream_ = pa_simple_new(nullptr, "lumadex-test", PA_STREAM_RECORD, "lumadex_test.monitor", "monitor", &format,
                            nullptr, nullptr, &error_);
    return stream_ != nullptr;
  }

  pa_simple* stream_ = nullptr;
  int error_ = 0;
  std::vector<std::int16_t> samples_;
  std::thread reader_;
};

}  // namespace lumadex::testing
