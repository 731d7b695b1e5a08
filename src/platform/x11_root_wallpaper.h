// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The wallpaper of desktops that keep none of their own: a pixmap of the
// whole screen set as the X root window's background and named in the
// _XROOTPMAP_ID and ESETROOT_PMAP_ID properties, where compositors and
// transparent terminals look for it. The pixmap is kept by the X server
// after this process ends; the one it replaces is freed.
#pragma once

#include <cstdint>

#include "platform/pixel_view.h"

namespace lumadex::platform {

// Paints the desktop of the default screen of $DISPLAY (see
// ComposeDesktop for the placement). False when there is no display, the
// screen's visual is not a true-colour one of 16, 24 or 32 bits per pixel,
// or the server refused a request.
bool SetRootWindowWallpaper(const PixelView& picture, bool tiled, int originX, int originY,
                            std::uint32_t background);

}  // namespace lumadex::platform
