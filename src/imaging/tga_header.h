// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The 18-byte header of a Truevision TARGA file (".TGA"), its image ID and
// colour map, checked before any allocation. TARGA has no signature, so the
// probe is a plausibility test of the header fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/image.h"
#include "imaging/result.h"

namespace lumadex::imaging {

inline constexpr std::size_t kTgaHeaderSize = 18;
inline constexpr std::uint64_t kTgaMaxRunPixels = 128;  // pixels per run-length packet

enum class TgaKind { kColorMapped, kTrueColor, kGrey };

// What the file says of its alpha: the descriptor's attribute bits, a
// colour map of 32-bit entries, grey pixels of 16 bits, and above all the
// TGA 2.0 extension area's attribute type.
enum class TgaAlpha { kNone, kStraight, kPremultiplied };

// One stored colour with its alpha (255 where the stored form has none).
struct TgaColour {
  Rgb rgb;
  std::uint8_t alpha = 255;
};

struct TgaHeader {
  ImageInfo info;             // colorDepth is the file's bits per pixel
  TgaKind kind = TgaKind::kTrueColor;
  bool rle = false;           // image types 9, 10, 11
  int pixelBytes = 0;         // bytes of one stored pixel
  bool topDown = false;       // descriptor bit 5: first row is the top
  bool rightToLeft = false;   // descriptor bit 4: first pixel is the rightmost
  TgaAlpha alpha = TgaAlpha::kNone;
  int alphaBits = 8;          // of a 32-bit pixel's fourth byte, from the descriptor
  std::vector<TgaColour> colorMap;  // colour-mapped pictures
  int colorMapFirst = 0;      // index of the first colour map entry
  std::size_t pixelOffset = 0;
};

// Reads and checks the header and the colour map, and checks that the data
// can fill the picture (raw, or at 128 pixels per packet when run-length
// encoded). Errors: kCorrupt, kUnsupported, kTruncated, kBadSize, kNoMemory.
Result<TgaHeader> ParseTgaHeader(std::span<const std::uint8_t> data, const Limits& limits);

// Converts one stored 15/16-, 24- or 32-bit colour (blue first); the top
// bit of a 16-bit colour and the fourth byte of a 32-bit one are its alpha.
TgaColour TgaColor(const std::uint8_t* p, int bytes);

}  // namespace lumadex::imaging
