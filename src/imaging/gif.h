// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// GIF files (".GIF") through giflib: the first picture of the file, plain or
// interlaced, with its local or the global colour map. The picture has the
// size of the logical screen (grown to hold the first frame when a writer
// got the screen too small); the part the frame does not cover takes the
// background colour. The transparent colour index shows the grey box colour.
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
// picture or colour map, a colour index beyond the map or bad data,
// kBrokenOff.
DecodeResult DecodeGif(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
