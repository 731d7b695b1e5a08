// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Putting a picture onto a palette: each pixel becomes a palette colour,
// either the nearest one, or with Floyd-Steinberg error diffusion so that
// areas keep their mean colour.
#pragma once

#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

enum class Mapping { kNearest, kDiffuse };

// The picture with every pixel replaced by a colour of the palette (1 to 256
// entries); the palette becomes the picture's, and its depth the bits that
// index it. kDiffuse runs Floyd-Steinberg along alternate directions row by
// row (serpentine), so that the error does not drift to one side. The
// carried error may take a pixel up to 128 levels beyond the colour cube
// (colours at the cube's edge are still reached by mixing); error beyond
// that is dropped, so a colour that no mix reaches leaves no streaks. The
// progress callback is called every callbackLines rows.
// Errors: kBrokenOff when the callback stops the work; kCorrupt for an empty
// palette or a picture whose pixels do not match its size.
Result<Image> MapToPalette(const Image& picture, std::span<const Rgb> palette, Mapping how,
                           const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
