// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Run-length expansion of RLE8 and RLE4 bitmaps into one colour index per
// pixel.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/errors.h"
#include "imaging/progress.h"

namespace lumadex::imaging {

// Expands the codes in `data` into `indices` (width * height bytes, rows in
// file order: the bottom row first for a bottom-up picture). bitsPerIndex is
// 8 for RLE8 and 4 for RLE4; 24 for OS/2's RLE24, whose runs and blocks are
// of blue, green, red colours and whose `indices` holds three bytes a pixel. Pixels that delta and end-of-bitmap codes pass
// over keep the value 0. A run or absolute block longer than the rest of its
// row is cut at the row's end; a delta past the last row ends the picture.
// Errors: kTruncated when the data ends before the picture does (the codes
// must reach the last row's end, an end-of-line after it or end-of-bitmap),
// kBrokenOff when the ticker's callback stops the expansion.
ImageError ExpandBmpRle(std::span<const std::uint8_t> data, int bitsPerIndex, int width,
                        int height, std::span<std::uint8_t> indices, RowTicker& ticker);

}  // namespace lumadex::imaging
