// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_layout.h"

#include <algorithm>

namespace lumadex::platform {
namespace {

// The first tile's left (or top) edge: at the origin moved back by whole
// tiles until it is at most 0.
int tileStart(int origin, int size) {
  // C++ remainder truncates toward zero, so a negative origin already gives a start of 0 or less,
  // and only a positive remainder is moved back one tile. With size 100, origin 130 gives -70,
  // origin -30 gives -30 and origin 200 gives 0.
  int start = origin % size;
  return start > 0 ? start - size : start;
}

}  // namespace

OwnedPicture ComposeDesktop(const PixelView& picture, int width, int height, bool tiled, int originX,
                            int originY, std::uint32_t background) {
  OwnedPicture out;
  if (!picture.valid() || width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  // The whole desktop is filled with the background first, so untiled areas that the picture does
  // not cover keep that colour.
  out.pixels.assign(static_cast<std::size_t>(width) * height, background);
  if (tiled) {
    const int startX = tileStart(originX, picture.width);
    const int startY = tileStart(originY, picture.height);
    for (int y = 0; y < height; ++y) {
      // Since startY is 0 or less, y - startY is never negative and the remainder stays within the
      // picture. For example, startY -70 with y 0 reads picture row 70.
      int sy = (y - startY) % picture.height;
      std::uint32_t* row = out.pixels.data() + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) row[x] = picture.at((x - startX) % picture.width, sy);
    }
    return out;
  }
  // A desktop 1920 wide with a picture 1000 wide gives left 460. A picture wider than the desktop
  // gives a negative left, which the clipping below trims.
  const int left = originX == 0 ? (width - picture.width) / 2 : originX;
  const int top = originY == 0 ? (height - picture.height) / 2 : originY;
  // When the picture lies wholly outside the desktop, x0 >= x1 or y0 >= y1, so nothing is copied.
  const int x0 = std::max(0, left), x1 = std::min(width, left + picture.width);
  const int y0 = std::max(0, top), y1 = std::min(height, top + picture.height);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = out.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = x0; x < x1; ++x) row[x] = picture.at(x - left, y - top);
  }
  return out;
}

}  // namespace lumadex::platform
