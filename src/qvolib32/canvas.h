// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The finished frame every transition works toward: the picture at its
// position, cut to the paint area, on the background colour. Painters reveal
// parts of it; a revealed pixel gets its final value at once and is never
// written again with anything else, so what shows of the new picture only
// grows.
#pragma once

#include <cstdint>

#include "qvolib32/surface.h"

namespace lumadex::qvo {

// Where the picture goes and what surrounds it, as the painters receive it.
struct Placement {
  std::int32_t x = 0, y = 0;            // the picture's top-left corner in the area
  std::int32_t width = 0, height = 0;   // the picture's size as the caller states it
  std::int32_t areaWidth = 0, areaHeight = 0;
  std::int32_t background = 0;          // colour value, red in the low byte
};

class Canvas {
 public:
  Canvas() = default;
  // The paint area is (0, 0, areaWidth, areaHeight) cut to the target. The
  // picture is cut to the stated size, to the source's own size and to the
  // area, so a position partly or wholly outside the area is safe.
  Canvas(TargetSurface target, SourcePicture source, const Placement& placement);

  const Rect& area() const { return area_; }
  // The part of the area the picture covers (empty when none).
  const Rect& pictureRect() const { return picture_; }
  Pixel background() const { return background_; }

  // Writes the finished frame's pixels of r (cut to the area) into the target.
  void reveal(const Rect& r);

  // What reveal() wrote since the last take, as a few rectangles; resets it.
  DirtyParts takeDirty();

 private:
  TargetSurface target_;
  SourcePicture source_;
  Rect area_;
  Rect picture_;
  int sourceX_ = 0, sourceY_ = 0;  // source pixel shown at picture_'s corner
  Pixel background_ = 0;
  DirtyParts dirty_;
};

}  // namespace lumadex::qvo
