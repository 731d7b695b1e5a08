// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/indexed_row.h"

#include <cassert>

namespace lumadex::imaging {

// For each pixel, x / perByte picks the byte and the shift picks the bits, leftmost pixel first:
// with bits 4 and x 3, perByte is 2, so the byte is 1 and the shift is 8 - 4 * 2 = 0, the low
// nibble.
ImageError UnpackIndexedRow(std::span<const std::uint8_t> src, int bits, int width,
                            const std::vector<Rgb>& palette, std::uint8_t* dst) {
  assert(bits == 1 || bits == 2 || bits == 4 || bits == 8);
  assert(static_cast<std::size_t>(width) * bits <= src.size() * 8);
  const int perByte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (int x = 0; x < width; ++x) {
    std::uint8_t byte = src[static_cast<std::size_t>(x / perByte)];
    int shift = 8 - bits * (x % perByte + 1);
    unsigned index = (byte >> shift) & mask;
    // The row stops at the first bad index, and the pixels written before it are kept.
    if (index >= palette.size()) return ImageError::kCorrupt;
    PutPixel(dst + static_cast<std::size_t>(x) * Image::kBytesPerPixel, palette[index]);
  }
  return ImageError::kNone;
}

}  // namespace lumadex::imaging
