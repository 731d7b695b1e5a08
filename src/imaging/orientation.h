// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Turning a decoded picture upright by the orientation value that EXIF and
// TIFF files store (the same eight values in both).
#pragma once

#include "imaging/image.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// The stored orientation values: where the first stored row and column go
// on the upright picture.
enum class Orientation : int {
  kTopLeft = 1,      // as stored
  kTopRight = 2,     // mirrored left to right
  kBottomRight = 3,  // turned half round
  kBottomLeft = 4,   // mirrored top to bottom
  kLeftTop = 5,      // mirrored about the main diagonal
  kRightTop = 6,     // needs a quarter turn clockwise
  kRightBottom = 7,  // mirrored about the other diagonal
  kLeftBottom = 8,   // needs a quarter turn anticlockwise
};

// True for the values that swap width and height.
constexpr bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The picture turned upright. Values outside 1..8 count as 1 (a damaged tag
// must not spoil a readable picture). kNoMemory when the turned copy cannot
// be allocated.
DecodeResult OrientUpright(Image img, int orientation);

}  // namespace lumadex::imaging
