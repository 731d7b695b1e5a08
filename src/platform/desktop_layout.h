// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How a wallpaper covers the desktop: tiled from its origin, or placed once
// at its origin over the background colour, an origin of 0 centring the
// picture along that axis.
#pragma once

#include <cstdint>

#include "platform/pixel_view.h"

namespace lumadex::platform {

// The desktop as it shows the wallpaper: a `width` × `height` picture.
// Tiles run through the origin in both directions. An untiled picture is
// placed at its origin, or centred (whole division toward zero) along an
// axis whose origin is 0, and clipped to the desktop. `background` is
// 0x00RRGGBB. Empty when a size is not positive or the picture not valid.
OwnedPicture ComposeDesktop(const PixelView& picture, int width, int height, bool tiled, int originX,
                            int originY, std::uint32_t background);

}  // namespace lumadex::platform
