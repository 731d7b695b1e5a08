// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/placement.h"

namespace lumadex::saver {
namespace {

// Moves a positive origin back by whole tiles, to a value in (-tile, 0]; the
// same as taking the tile off while the origin is above 0.
int backToTile(int origin, int tile) {
  if (origin <= 0) return origin;
  return origin - (origin + tile - 1) / tile * tile;
}

int tilesAcross(int area, int tile, int origin) {
  int n = area / tile;
  if (n * tile < area) ++n;
  if (n * tile + origin < area) ++n;
  return n;
}

}  // namespace

TileLayout tileLayout(Int16 x, Int16 y, Int16 tileWidth, Int16 tileHeight, Int16 areaWidth,
                      Int16 areaHeight) {
  TileLayout t;
  t.originX = x, t.originY = y, t.tileWidth = tileWidth, t.tileHeight = tileHeight;
  // Without a size the origin could never move back, and no tile covers anything.
  if (tileWidth <= 0 || tileHeight <= 0) return t;
  t.originX = narrow16(backToTile(x, tileWidth));
  t.originY = narrow16(backToTile(y, tileHeight));
  t.columns = narrow16(tilesAcross(areaWidth, tileWidth, t.originX));
  t.rows = narrow16(tilesAcross(areaHeight, tileHeight, t.originY));
  return t;
}

Origin placeOnArea(Int16 x, Int16 y, Int16 pictureWidth, Int16 pictureHeight, Int16 areaWidth,
                   Int16 areaHeight) {
  Origin o{x, y};
  if (x == 0) o.x = narrow16(truncDiv(areaWidth - pictureWidth, 2));
  if (y == 0) o.y = narrow16(truncDiv(areaHeight - pictureHeight, 2));
  return o;
}

}  // namespace lumadex::saver
