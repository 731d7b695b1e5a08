// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/position_rules.h"

namespace lumadex::config {

ScreenPoint PositionWindowPlace(Int16 originX, Int16 originY, int width, int height, int screenWidth,
                                int screenHeight) {
  // The stored origins are 1-based, so each is turned back into a pixel by subtracting 1.
  if (originX != 0 || originY != 0) return {originX - 1, originY - 1};
  // Example: a screen 1024 wide and a picture 801 wide give 223 / 2 = 111 after truncation.
  return {truncDiv(screenWidth - width, 2), truncDiv(screenHeight - height, 2)};
}

StoredOrigin OriginForCorner(ScreenPoint corner) {
  auto axis = [](int v) {
    // The value is widened before adding 1 so a large int cannot overflow. A corner at -1 would
    // store 0, which means centred, so it stores 1.
    const Int16 o = narrow16(static_cast<long long>(v) + 1);
    return o == 0 ? Int16{1} : o;
  };
  return {axis(corner.x), axis(corner.y)};
}

ScreenPoint DraggedCorner(ScreenPoint pointer, ScreenPoint grab) { return {pointer.x - grab.x, pointer.y - grab.y}; }

}  // namespace lumadex::config
