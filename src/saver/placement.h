// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Where the prepared picture goes on the paint area: the tiles of a tiled
// picture, and the centring of a picture whose origin is 0.
#pragma once

#include "common/numeric.h"
#include "qvolib32/surface.h"

namespace lumadex::saver {

// Tiles laid row by row over an area, the first one's top-left corner at
// (originX, originY), which is 0 or less on both axes.
struct TileLayout {
  Int16 originX = 0, originY = 0;
  Int16 columns = 0, rows = 0;
  Int16 tileWidth = 0, tileHeight = 0;

  // Tile (row, column), both counted from 1, in area pixels.
  qvo::Rect tile(int row, int column) const {
    return {(column - 1) * tileWidth + originX, (row - 1) * tileHeight + originY, tileWidth,
            tileHeight};
  }
};

// The tiles for a picture tileWidth x tileHeight with origin (x, y) on an
// area areaWidth x areaHeight. A positive origin is moved back by whole tiles
// until it is 0 or less; a negative one stays. Per axis the count is the
// smallest number of tiles whose length covers the area, plus one when that
// many, shifted by the origin, fall short of it. A picture with no width or
// height gives no tiles and keeps its origin.
TileLayout tileLayout(Int16 x, Int16 y, Int16 tileWidth, Int16 tileHeight, Int16 areaWidth,
                      Int16 areaHeight);

struct Origin {
  Int16 x = 0, y = 0;
  friend bool operator==(const Origin&, const Origin&) = default;
};

// Where the picture's top-left corner goes: an origin of 0 on an axis centres
// the picture on it ((area - picture) / 2, truncated toward zero, so a picture
// larger than the area starts left of or above it); any other origin stays.
Origin placeOnArea(Int16 x, Int16 y, Int16 pictureWidth, Int16 pictureHeight, Int16 areaWidth,
                   Int16 areaHeight);

}  // namespace lumadex::saver
