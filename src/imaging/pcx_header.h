// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The 128-byte header of a ZSoft paintbrush file (".PCX") and its colour
// tables, checked before any allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/image.h"
#include "imaging/result.h"

namespace lumadex::imaging {

inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::uint8_t kPcxSignature = 0x0a;
inline constexpr std::uint8_t kPcxPaletteMarker = 0x0c;  // before the 256-colour table
inline constexpr std::size_t kPcxTrailingPaletteSize = 1 + 256 * 3;

struct PcxHeader {
  ImageInfo info;        // colorDepth = bits per pixel per plane * planes
  int bitsPerPixel = 0;  // per plane: 1, 2, 4 or 8
  int planes = 0;        // 1 to 4
  std::size_t bytesPerLine = 0;  // of one plane, padding included
  bool compressed = true;
  std::vector<Rgb> palette;                // pictures of up to 8 bits
  std::span<const std::uint8_t> encoded;  // pixel data, the trailing table excluded
};

// Reads and checks the header, picks the colour table and checks that the
// data is long enough for the picture even at the best run-length ratio
// (63 bytes from every two). Errors: kCorrupt, kUnsupported, kTruncated,
// kBadSize, kNoMemory.
Result<PcxHeader> ParsePcxHeader(std::span<const std::uint8_t> data, const Limits& limits);

}  // namespace lumadex::imaging
