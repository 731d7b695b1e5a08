// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The headers of a Windows or OS/2 bitmap (".BMP", ".RLE"): the 14-byte file
// header, then one of the info headers (the 12-byte core header of OS/2 1.x
// and Windows 2, or the 40-byte and longer Windows and OS/2 2.x headers),
// optional channel masks and the colour table. All of it is checked here,
// before a byte of the picture is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/image.h"
#include "imaging/result.h"

namespace lumadex::imaging {

enum class BmpCompression { kRgb, kRle8, kRle4, kRle24, kBitfields, kJpeg, kPng };

// Where a colour channel sits in a 16- or 32-bit pixel.
struct BmpChannel {
  std::uint32_t mask = 0;
  int shift = 0;  // position of the lowest bit of the mask
  int bits = 0;   // width of the mask; 0 for a missing channel
};

struct BmpHeader {
  ImageInfo info;  // colorDepth is the file's bits per pixel
  bool topDown = false;  // a negative height: first row in the file is the top
  BmpCompression compression = BmpCompression::kRgb;
  BmpChannel red, green, blue;  // 16 and 32 bits only
  BmpChannel alpha;             // bits 0 when the file declares no alpha
  std::vector<Rgb> palette;     // 1, 4 and 8 bits only; never empty there
  std::size_t pixelOffset = 0;  // start of the pixel data in the file
  std::size_t pixelBytes = 0;   // bytes of pixel data that the file holds
  std::size_t rowStride = 0;    // bytes per uncompressed row, with padding
};

// Bytes of the file header and the fields of the info headers.
inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::uint32_t kBmpCoreHeaderSize = 12;
inline constexpr std::uint32_t kBmpInfoHeaderSize = 40;

// How the fourth byte of a 32-bit pixel without an alpha mask is read.
enum class BmpFourthByte {
  kIgnored,  // a bitmap file: reserved, whatever it holds
  kAlpha,    // an icon's bitmap: alpha
};

// A run-length picture must carry at least one byte of data per this many
// pixels. Delta and end-of-bitmap codes could leave a picture of any size
// almost empty; no encoder writes such files, and the bound keeps a tiny
// file from claiming the whole pixel budget.
inline constexpr std::uint64_t kBmpRlePixelsPerByte = 4096;

// Reads and checks every header field against the data and the limits.
// Errors: kCorrupt, kUnsupported, kTruncated, kBadSize, kNoMemory.
// `offsetBase` is how far before `data` the file's pixel offset counts
// from (an OS/2 bitmap array's header).
Result<BmpHeader> ParseBmpHeader(std::span<const std::uint8_t> data, const Limits& limits,
                                 BmpFourthByte fourth = BmpFourthByte::kIgnored,
                                 std::size_t offsetBase = 0);

}  // namespace lumadex::imaging
