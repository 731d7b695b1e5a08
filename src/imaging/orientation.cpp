// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/orientation.h"

#include <algorithm>
#include <cstring>

#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

void CopyPixel(const Image& from, int sx, int sy, Image& to, int dx, int dy) {
  // One pixel of kBytesPerPixel bytes goes from (sx, sy) in one picture to (dx, dy) in the other.
  std::memcpy(to.row(dy) + static_cast<std::size_t>(dx) * Image::kBytesPerPixel,
              from.row(sy) + static_cast<std::size_t>(sx) * Image::kBytesPerPixel,
              Image::kBytesPerPixel);
}

void MirrorRows(Image& img) {
  for (int y = 0; y < img.height; ++y) {
    // Each pixel is treated as one 32-bit word, so reversing moves whole pixels.
    auto* px = reinterpret_cast<std::uint32_t*>(img.row(y));
    std::reverse(px, px + img.width);
  }
}

void MirrorColumns(Image& img) {
  // Whole rows are exchanged from the outside in. The middle row of an odd height stays put.
  for (int top = 0, bottom = img.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(img.row(top), img.row(top) + img.stride(), img.row(bottom));
}

}  // namespace

DecodeResult OrientUpright(Image img, int orientation) {
  switch (orientation) {
    // Values 2 to 4 are handled in place, with no new allocation.
    case 2: MirrorRows(img); return img;
    case 3: MirrorRows(img); MirrorColumns(img); return img;
    case 4: MirrorColumns(img); return img;
    case 5: case 6: case 7: case 8: break;
    // The value 1 and any value outside 1..8 leave the picture as it is.
    default: return img;
  }
  // For values 5 to 8, the copy has width and height exchanged.
  auto turned = AllocateImage(ImageInfo{img.height, img.width, img.colorDepth});
  // A failed allocation is handed back as the error.
  if (!turned) return turned;
  Image& out = turned.value();
  const int w = img.width, h = img.height;
  for (int sy = 0; sy < h; ++sy) {
    for (int sx = 0; sx < w; ++sx) {
      switch (orientation) {
        case 5: CopyPixel(img, sx, sy, out, sy, sx); break;
        // In a picture 4 wide and 2 high, source (0, 0) lands at (1, 0), the top right: a
        // clockwise quarter turn.
        case 6: CopyPixel(img, sx, sy, out, h - 1 - sy, sx); break;
        case 7: CopyPixel(img, sx, sy, out, h - 1 - sy, w - 1 - sx); break;
        // This branch serves value 8, the last one left.
        default: CopyPixel(img, sx, sy, out, sy, w - 1 - sx); break;
      }
    }
  }
  // The palette is carried over to the turned copy.
  out.palette = std::move(img.palette);
  return turned;
}

}  // namespace lumadex::imaging
