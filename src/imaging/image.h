// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The decoded picture and the size limits its decoders work under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumadex::imaging {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A decoded picture. Every format decodes to the same layout: 32-bit pixels,
// rows top first, each pixel the bytes B, G, R, X with X always 255, so that
// a row goes to an X11 ZPixmap or a resampler without conversion. The file's
// own bit depth is kept in colorDepth; pictures of up to 8 bits keep the
// file's colour table in palette (empty for direct colour).
struct Image {
  int width = 0;
  int height = 0;
  int colorDepth = 0;  // bits per pixel of the file, as stored there
  std::vector<std::uint8_t> pixels;
  std::vector<Rgb> palette;

  static constexpr int kBytesPerPixel = 4;
  std::size_t stride() const { return static_cast<std::size_t>(width) * kBytesPerPixel; }
  std::uint8_t* row(int y) { return pixels.data() + stride() * static_cast<std::size_t>(y); }
  const std::uint8_t* row(int y) const {
    return pixels.data() + stride() * static_cast<std::size_t>(y);
  }
  Rgb at(int x, int y) const {
    const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * kBytesPerPixel;
    return Rgb{p[2], p[1], p[0]};
  }
};

// Writes one pixel in the picture's layout.
inline void PutPixel(std::uint8_t* p, Rgb c) {
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
  p[3] = 0xff;
}

// What a header tells before any pixel is decoded.
struct ImageInfo {
  int width = 0;
  int height = 0;
  int colorDepth = 0;
};

// The caller's limits. A picture wider or higher than the maximum side, or
// with more pixels than the budget, is refused before anything is allocated.
// The default budget, 64 megapixels, is 256 MB of decoded picture.
//
// The formats whose libraries decode only whole frames at full size (JPEG
// XL, AVIF, HEIF) cost several times the picture's bytes at their peak: the
// library's own frame buffers and the picture. maxDecodeBytes bounds that
// peak; such a picture is refused with kNoMemory when its decode would go
// beyond it, before the library decodes a pixel. Pictures of at most
// alwaysDecodedPixels pixels (ordinary photographs) are decoded whatever
// the budget says.
struct Limits {
  int maxWidth = 32767;
  int maxHeight = 32767;
  std::uint64_t maxPixels = 64ull * 1024 * 1024;
  std::uint64_t maxDecodeBytes = UINT64_MAX;
  std::uint64_t alwaysDecodedPixels = 0;
};

}  // namespace lumadex::imaging
