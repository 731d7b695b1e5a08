// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The arithmetic of the window that places one picture by dragging it.
// Coordinates are desktop pixels relative to the top-left corner of the
// screen the saver paints pictures on (the primary screen); other monitors
// lie at negative or beyond-the-screen values. Origins are stored 1-based,
// a window whose left edge is at pixel L giving L + 1, so that 0 keeps
// meaning "centred".
#pragma once

#include "common/numeric.h"

namespace lumadex::config {

struct ScreenPoint {
  int x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Where the window of a picture fitted to width x height opens: at
// (originX - 1, originY - 1) when either origin is set (both axes taken
// as they are, so a 0 gives -1), centred on the screen as the saver centres
// (the difference halved, truncated) when both are 0.
ScreenPoint PositionWindowPlace(Int16 originX, Int16 originY, int width, int height, int screenWidth,
                                int screenHeight);

// The origin stored for a window whose top-left corner is at `corner`:
// corner + 1 on each axis, 1 where that gives 0, held to 16 bits.
struct StoredOrigin {
  Int16 x = 0, y = 0;
  friend bool operator==(const StoredOrigin&, const StoredOrigin&) = default;
};
StoredOrigin OriginForCorner(ScreenPoint corner);

// The window's new corner while it is dragged: the pointer keeps the point
// of the picture it grabbed.
ScreenPoint DraggedCorner(ScreenPoint pointer, ScreenPoint grab);

}  // namespace lumadex::config
