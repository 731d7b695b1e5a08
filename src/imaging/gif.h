// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// GIF files (".GIF") through giflib: the first picture of the file, plain or
// interlaced, with its local or the global colour map (without either,
// each index is a grey level). The picture has the size of the logical
// screen, and a frame reaching past the screen is cut off there; the part
// the frame does not cover is transparent. Transparent parts show the grey
// box colour.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when the data starts with "GIF87a" or "GIF89a".
bool ProbeGif(std::span<const std::uint8_t> data);

// Size and depth (bits of the colour map in use) from the screen
// descriptor and the first frame's descriptor.
InfoResult ReadGifInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the first picture. Screen and frame sizes are checked against
// the limits before any pixel memory is taken. Errors: kBadSize, kNoMemory,
// kTruncated when the data ends early, kCorrupt for a file without a
// picture, a colour index beyond the map or bad data, kBrokenOff.
DecodeResult DecodeGif(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
