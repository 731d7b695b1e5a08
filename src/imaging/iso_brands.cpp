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

// Calls `each(type, payload)` for every box in `data` that fits in it.
template <typename F>
void ForEachBox(std::span<const std::uint8_t> data, F each) {
  std::size_t at = 0;
  while (data.size() - at >= 8) {
    std::uint64_t size = U32be(data.data() + at);
    std::size_t header = 8;
    if (size == 1) {
      if (data.size() - at < 16) return;
      size = static_cast<std::uint64_t>(U32be(data.data() + at + 8)) << 32 | U32be(data.data() + at + 12);
      header = 16;
    } else if (size == 0) {
      size = data.size() - at;
    }
    if (size < header || size > data.size() - at) return;
    each(data.data() + at + 4, data.subspan(at + header, static_cast<std::size_t>(size) - header));
    at += static_cast<std::size_t>(size);
  }
}

bool IsType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

}  // namespace

std::optional<IsoSize> LargestIspe(std::span<const std::uint8_t> data) {
  std::optional<IsoSize> best;
  ForEachBox(data, [&](const std::uint8_t* type, std::span<const std::uint8_t> meta) {
    if (!IsType(type, "meta") || meta.size() < 4) return;
    ForEachBox(meta.subspan(4), [&](const std::uint8_t* t1, std::span<const std::uint8_t> iprp) {
      if (!IsType(t1, "iprp")) return;
      ForEachBox(iprp, [&](const std::uint8_t* t2, std::span<const std::uint8_t> ipco) {
        if (!IsType(t2, "ipco")) return;
        ForEachBox(ipco, [&](const std::uint8_t* t3, std::span<const std::uint8_t> ispe) {
          // version and flags(4) width(4) height(4)
          if (!IsType(t3, "ispe") || ispe.size() < 12) return;
          IsoSize s{U32be(ispe.data() + 4), U32be(ispe.data() + 8)};
          if (!best || static_cast<std::uint64_t>(s.width) * s.height >
                           static_cast<std::uint64_t>(best->width) * best->height)
            best = s;
        });
      });
    });
  });
  return best;
}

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

bool IsoBoxesRunPastEnd(std::span<const std::uint8_t> data) {
  std::uint64_t at = 0;
  while (at < data.size()) {
    // size(4) type(4) [64-bit size(8)]
    if (data.size() - at < 8) return true;
    std::uint64_t size = U32be(data.data() + at);
    if (size == 0) return false;
    if (size == 1) {
      if (data.size() - at < 16) return true;
      size = static_cast<std::uint64_t>(U32be(data.data() + at + 8)) << 32 | U32be(data.data() + at + 12);
    }
    if (size < 8) return false;  // damaged rather than cut
    if (size > data.size() - at) return true;
    at += size;
  }
  return false;
}

}  // namespace lumadex::imaging
