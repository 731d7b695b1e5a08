// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/iso_brands.h"

#include <algorithm>
#include <cstring>

namespace lumadex::imaging {
namespace {

std::uint32_t U32be(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool IsOneOf(const std::uint8_t* brand, std::span<const char* const> brands) {
  for (const char* b : brands)
    if (std::memcmp(brand, b, 4) == 0) return true;
  return false;
}

}  // namespace

bool HasIsoBrand(std::span<const std::uint8_t> data, std::span<const char* const> brands) {
  // size(4) 'ftyp'(4) major brand(4) minor version(4) compatible brands(4 each)
  if (data.size() < 16 || std::memcmp(data.data() + 4, "ftyp", 4) != 0) return false;
  std::size_t size = U32be(data.data());
  if (size < 16) return false;
  size = std::min(size, data.size());
  if (IsOneOf(data.data() + 8, brands)) return true;
  for (std::size_t at = 16; at + 4 <= size; at += 4)
    if (IsOneOf(data.data() + at, brands)) return true;
  return false;
}

}  // namespace lumadex::imaging
