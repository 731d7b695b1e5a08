// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reads the RIFF/WAVE files that queue entries name as their sounds. Only
// uncompressed sample data is taken: integer PCM of 8, 16, 24 or 32 bits
// and 32-bit float, 1 to 8 channels. Every field is checked before anything
// is allocated; a file that is damaged or too big is refused with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace lumadex::platform {

// Why a sound was not started. `Started` means it is on its way.
enum class SoundStatus {
  Started,
  Busy,          // another sound is still playing; this one is skipped
  NotFound,      // no readable regular file at that path
  TooLarge,      // more data than the player loads
  Malformed,     // not a RIFF/WAVE file, or its chunks do not add up
  Unsupported,   // a valid file in a coding this player does not play
  NoDevice,      // no sound server or device answered
};

// A short English text for logs and tests.
const char* SoundStatusText(SoundStatus s);

enum class SampleCoding { UnsignedInt, SignedInt, Float };

struct WavFormat {
  SampleCoding coding = SampleCoding::SignedInt;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;  // 8 (unsigned), 16, 24, 32 (signed or float)
  std::uint32_t frameBytes() const { return channels * (bitsPerSample / 8u); }
};

struct WavSound {
  WavFormat format;
  // Interleaved little-endian frames exactly as stored; a whole number of
  // frames, at least one.
  std::vector<std::uint8_t> samples;
};

inline constexpr std::uint16_t kWavMaxChannels = 8;
inline constexpr std::uint32_t kWavMinRate = 1000;
inline constexpr std::uint32_t kWavMaxRate = 384000;
// The most sample data the player loads (about six minutes of CD audio).
inline constexpr std::size_t kWavDefaultMaxData = 64u << 20;

using WavResult = std::variant<WavSound, SoundStatus>;

// Parses a whole WAVE file held in memory. Unknown chunks are skipped; a
// data chunk that claims more bytes than the file holds (as streaming
// writers leave it) is cut to what is there. Returns the sound, or
// Malformed, Unsupported or TooLarge (data above `maxData`).
WavResult ParseWav(std::span<const std::uint8_t> file, std::size_t maxData = kWavDefaultMaxData);

// Reads and parses a file: NotFound when it cannot be opened or is not a
// regular file (a FIFO or device is never opened for reading), TooLarge
// when the file exceeds `maxData` plus room for its headers.
WavResult LoadWavFile(const std::string& path, std::size_t maxData = kWavDefaultMaxData);

}  // namespace lumadex::platform
