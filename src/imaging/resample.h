// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The resampler behind the buffer's resize mode 3: one good resample from
// any size to any size, each axis on its own (one may shrink while the other
// grows).
#pragma once

#include <cstdint>
#include <functional>

#include "imaging/image.h"

namespace lumadex::imaging {

// Resamples the picture to newWidth x newHeight. An axis that shrinks is
// area-averaged (each new pixel is the exact mean of the source area it
// covers); an axis that grows is interpolated with the Catmull-Rom cubic,
// clamped at the edges so that the corner pixels keep their colours. An axis
// that keeps its size is copied. The two passes are separable and run in
// 8-bit fixed point, so a constant picture stays exactly constant.
//
// The result is direct colour: a source of 16 bits or less becomes 24 bits
// without a palette, since blended pixels need not be in the old palette; a
// picture that keeps its size is returned as it is. Returns an empty Image
// (width 0) when the source is empty or a new side is outside 1..32767.
Image Resize(const Image& source, int newWidth, int newHeight);

// Row y of a source picture (4 bytes a pixel), or null when it will not come.
using SourceRows = std::function<const std::uint8_t*(int y)>;

// The same resample from a picture of width x height given row by row: a
// row is asked for when it is first needed, from the top down (a row may be
// asked for again while it is still needed), so that the rows can come from
// a decode still under way. The result is the one Resize gives
// for the same pixels; an empty Image when a row does not come, the sizes
// are outside Resize's, or the size stays.
Image ResizeRows(const SourceRows& rows, int width, int height, int colorDepth, int newWidth, int newHeight);

// How many rows ResizeRows holds at once going from `height` rows to
// `newHeight`: once it has asked for row y it never asks again for a row
// above y - RowWindow(...) + 1.
int RowWindow(int height, int newHeight);

}  // namespace lumadex::imaging
