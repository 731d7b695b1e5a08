// SPDX-License-Identifier: GPL-3.0-or-later
// Wave files built in memory for the sound tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace lumadex::testing {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}

// One chunk: tag, size (as given, or the body's own), body, pad byte when odd.
inline Bytes Chunk(const std::string& tag, const Bytes& body, std::uint32_t claimedSize = 0xffffffffu,
                   bool pad = true) {
  Bytes b(tag.begin(), tag.end());
  Put32(b, claimedSize == 0xffffffffu ? static_cast<std::uint32_t>(body.size()) : claimedSize);
  b.insert(b.end(), body.begin(), body.end());
  if (pad && body.size() % 2 == 1) b.push_back(0);
  return b;
}

struct FmtFields {
  std::uint16_t tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
  std::uint16_t channels = 1;
  std::uint32_t rate = 44100;
  std::uint16_t bits = 16;
  int blockAlign = -1;            // -1: channels * bits / 8
  std::uint16_t subTag = 1;       // extensible only: the sub-format's tag
  bool standardGuid = true;       // extensible only
};

inline Bytes FmtBody(const FmtFields& s) {
  Bytes b;
  std::uint16_t align = s.blockAlign >= 0 ? static_cast<std::uint16_t>(s.blockAlign)
                                          : static_cast<std::uint16_t>(s.channels * s.bits / 8);
  Put16(b, s.tag);                 // format tag
  Put16(b, s.channels);            // channels
  Put32(b, s.rate);                // samples per second
  Put32(b, s.rate * align);        // bytes per second
  Put16(b, align);                 // block align
  Put16(b, s.bits);                // bits per sample
  if (s.tag == 0xFFFE) {
    Put16(b, 22);                  // extension size
    Put16(b, s.bits);              // valid bits
    Put32(b, 0);                   // speaker mask
    Put16(b, s.subTag);            // sub-format GUID: tag, then the fixed tail
    for (std::uint8_t v : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
      b.push_back(s.standardGuid ? v : 0x55);
  }
  return b;
}

// "RIFF" size "WAVE" and the chunks.
inline Bytes Riff(std::initializer_list<Bytes> chunks, const std::string& form = "WAVE") {
  Bytes body(form.begin(), form.end());
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b{'R', 'I', 'F', 'F'};
  Put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes Filled(std::size_t n, std::uint8_t v = 0x11) { return Bytes(n, v); }

// 16-bit mono samples of a sine tone.
inline Bytes ToneSamples(double hz, double seconds, std::uint32_t rate, double amplitude = 0.5) {
  Bytes b;
  auto frames = static_cast<std::size_t>(seconds * rate);
  for (std::size_t i = 0; i < frames; ++i) {
    double v = amplitude * 32767.0 * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
    Put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
  }
  return b;
}

inline Bytes ToneWav(double hz, double seconds, std::uint32_t rate = 44100) {
  return Riff({Chunk("fmt ", FmtBody({.rate = rate})), Chunk("data", ToneSamples(hz, seconds, rate))});
}

}  // namespace lumadex::testing
