// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wav_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "common/bytes.h"
#include "common/regular_file.h"

namespace lumadex::platform {

const char* SoundStatusText(SoundStatus s) {
  switch (s) {
    case SoundStatus::Started: return "started";
    case SoundStatus::Busy: return "busy: a sound is still playing";
    case SoundStatus::NotFound: return "sound file not found or not readable";
    case SoundStatus::TooLarge: return "sound file too large";
    case SoundStatus::Malformed: return "not a valid wave file";
    case SoundStatus::Unsupported: return "wave coding not supported";
    case SoundStatus::NoDevice: return "no sound device";
  }
  return "unknown";
}

namespace {

constexpr std::uint16_t kTagPcm = 0x0001;
constexpr std::uint16_t kTagFloat = 0x0003;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr std::size_t kFmtMinSize = 16;
constexpr std::size_t kFmtExtensibleSize = 40;
// Bytes 2 to 15 of every WAVE_FORMAT_EXTENSIBLE sub-format GUID; its first
// two bytes are the plain format tag.
constexpr std::array<std::uint8_t, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Room for the headers and the chunks around the sample data.
constexpr std::size_t kHeaderAllowance = 1u << 20;

bool tagIs(std::string_view tag, const char (&want)[5]) { return tag == std::string_view(want, 4); }

// The fmt chunk's body: a format or the reason it is refused.
std::variant<WavFormat, SoundStatus> parseFmt(std::span<const std::uint8_t> body) {
  if (body.size() < kFmtMinSize) return SoundStatus::Malformed;
  ByteReader r(body);
  std::uint16_t tag = r.u16le();
  WavFormat f;
  f.channels = r.u16le();
  f.sampleRate = r.u32le();
  r.u32le();  // bytes per second: derived, not trusted
  std::uint16_t blockAlign = r.u16le();
  f.bitsPerSample = r.u16le();
  if (tag == kTagExtensible) {
    if (body.size() < kFmtExtensibleSize) return SoundStatus::Malformed;
    std::uint16_t extra = r.u16le();
    if (extra < 22) return SoundStatus::Malformed;
    r.u16le();  // valid bits: the container size is what is played
    r.u32le();  // speaker mask: channels are taken in the standard order
    tag = r.u16le();
    auto tail = r.bytes(kGuidTail.size());
    if (!r.ok() || !std::equal(tail.begin(), tail.end(), kGuidTail.begin())) return SoundStatus::Unsupported;
  }
  if (!r.ok()) return SoundStatus::Malformed;
  if (f.channels == 0 || f.sampleRate == 0) return SoundStatus::Malformed;
  if (tag == kTagPcm) {
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32)
      return SoundStatus::Unsupported;
    f.coding = f.bitsPerSample == 8 ? SampleCoding::UnsignedInt : SampleCoding::SignedInt;
  } else if (tag == kTagFloat) {
    if (f.bitsPerSample != 32) return SoundStatus::Unsupported;
    f.coding = SampleCoding::Float;
  } else {
    return SoundStatus::Unsupported;
  }
  if (f.channels > kWavMaxChannels) return SoundStatus::Unsupported;
  if (f.sampleRate < kWavMinRate || f.sampleRate > kWavMaxRate) return SoundStatus::Unsupported;
  if (blockAlign != f.frameBytes()) return SoundStatus::Malformed;
  return f;
}

}  // namespace

WavResult ParseWav(std::span<const std::uint8_t> file, std::size_t maxData) {
  ByteReader r(file);
  std::string riff = r.text(4);
  r.u32le();  // RIFF size: often wrong in files written while recording
  std::string wave = r.text(4);
  if (!r.ok() || !tagIs(riff, "RIFF") || !tagIs(wave, "WAVE")) return SoundStatus::Malformed;

  std::optional<WavFormat> format;
  while (r.has(8)) {
    std::string id = r.text(4);
    std::uint32_t size = r.u32le();
    if (tagIs(id, "fmt ")) {
      if (format || !r.has(size)) return SoundStatus::Malformed;
      auto parsed = parseFmt(r.bytes(size));
      if (auto* status = std::get_if<SoundStatus>(&parsed)) return *status;
      format = std::get<WavFormat>(parsed);
    } else if (tagIs(id, "data")) {
      if (!format) return SoundStatus::Malformed;
      std::size_t available = std::min<std::size_t>(size, r.remaining());
      std::size_t frame = format->frameBytes();
      std::size_t usable = available - available % frame;
      if (usable == 0) return SoundStatus::Malformed;
      if (usable > maxData) return SoundStatus::TooLarge;
      auto data = r.bytes(usable);
      return WavSound{*format, std::vector<std::uint8_t>(data.begin(), data.end())};
    } else {
      if (!r.has(size)) return SoundStatus::Malformed;
      r.skip(size);
    }
    // Chunks start on even offsets; a missing pad byte at the very end is tolerated.
    if ((size & 1u) != 0 && r.has(1)) r.skip(1);
  }
  return SoundStatus::Malformed;
}

WavResult LoadWavFile(const std::string& path, std::size_t maxData) {
  RegularFile file = RegularFile::open(path);
  if (!file.isOpen()) return SoundStatus::NotFound;
  if (file.size() > maxData + kHeaderAllowance) return SoundStatus::TooLarge;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
  const ssize_t got = file.readFully(bytes.data(), bytes.size());
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);  // a file that shrank meanwhile is parsed as far as it goes
  return ParseWav(bytes, maxData);
}

}  // namespace lumadex::platform
