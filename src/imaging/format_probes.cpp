// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The signatures of the formats whose decoders live in codec modules. They
// stay in the program, so that telling a file's format never loads a
// module: only decoding one does.
#include <array>
#include <cstring>

#include "imaging/avif.h"
#include "imaging/heif.h"
#include "imaging/iso_brands.h"
#include "imaging/jxl.h"
#include "imaging/tiff.h"
#include "imaging/webp.h"

namespace lumadex::imaging {
namespace {

constexpr std::array<const char*, 2> kAvifBrands{"avif", "avis"};
constexpr std::array<const char*, 8> kHeifBrands{"heic", "heix", "heim", "heis",
                                                 "hevc", "hevx", "mif1", "msf1"};

// The JPEG XL container's signature box.
constexpr std::array<std::uint8_t, 12> kJxlContainer{0, 0, 0, 0x0c, 'J', 'X', 'L', ' ',
                                                     0x0d, 0x0a, 0x87, 0x0a};

}  // namespace

bool ProbeTiff(std::span<const std::uint8_t> data) {
  if (data.size() < 4) return false;
  const bool little = data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0;
  const bool big = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
  return little || big;
}

bool ProbeWebp(std::span<const std::uint8_t> data) {
  return data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 &&
         std::memcmp(data.data() + 8, "WEBP", 4) == 0;
}

bool ProbeAvif(std::span<const std::uint8_t> data) { return HasIsoBrand(data, kAvifBrands); }

bool ProbeHeif(std::span<const std::uint8_t> data) { return HasIsoBrand(data, kHeifBrands); }

bool ProbeJxl(std::span<const std::uint8_t> data) {
  // A bare codestream starts FF 0A; the container with its signature box.
  if (data.size() >= 2 && data[0] == 0xff && data[1] == 0x0a) return true;
  return data.size() >= kJxlContainer.size() &&
         std::memcmp(data.data(), kJxlContainer.data(), kJxlContainer.size()) == 0;
}

}  // namespace lumadex::imaging
