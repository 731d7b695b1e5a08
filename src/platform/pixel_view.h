// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Pictures as the platform layer takes them: views of memory the caller
// owns, one 0x00RRGGBB word per pixel or one palette index per pixel.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumadex::platform {

// `stride` is the distance from one row to the next, in pixels (at least
// `width`). Row 0 is the top row.
struct PixelView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  bool valid() const { return pixels != nullptr && width > 0 && height > 0 && stride >= width; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * stride + x]; }
};

// A palette picture: indices into `palette` (0x00RRGGBB entries, 1 to 256).
struct IndexedView {
  const std::uint8_t* indices = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one row to the next
  std::span<const std::uint32_t> palette;

  bool valid() const {
    return indices != nullptr && width > 0 && height > 0 && stride >= width && !palette.empty() &&
           palette.size() <= 256;
  }
};

// A picture that owns its pixels, as read back from a file.
struct OwnedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom, no gaps
  PixelView view() const { return {pixels.data(), width, height, width}; }
};

}  // namespace lumadex::platform
