// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The layout of an uncompressed Windows bitmap file, as the wallpaper file
// is stored: a 14-byte file header, a 40-byte information header, the
// palette (four bytes per entry: blue, green, red, 0) for 8-bit pictures,
// then the rows from the bottom up, each padded to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lumadex::platform::bmp {

inline constexpr std::size_t kFileHeaderSize = 14;  // "BM", file size, 2 reserved words, pixel offset
inline constexpr std::size_t kInfoHeaderSize = 40;  // size, width, height, planes, bit count,
                                                    // compression, image size, x/y pixels per
                                                    // metre, colours used, colours important
inline constexpr std::size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
inline constexpr std::uint32_t kCompressionNone = 0;  // BI_RGB
inline constexpr std::size_t kPaletteEntrySize = 4;
// The largest side either way; Windows' own limit for a wallpaper is far below.
inline constexpr int kMaxSide = 32767;

static_assert(kHeadersSize == 54);

// Bytes in one stored row: whole 32-bit words.
inline std::optional<std::size_t> RowBytes(int width, int bitsPerPixel) {
  if (width <= 0 || width > kMaxSide) return std::nullopt;
  std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel);
  return (bits + 31) / 32 * 4;
}

}  // namespace lumadex::platform::bmp
