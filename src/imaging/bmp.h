// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Windows and OS/2 bitmaps (".BMP", ".RLE"): 1, 4 and 8 bits with a colour
// table, 16 and 32 bits with channel masks, 24 bits, RLE8 and RLE4, bottom-up
// and top-down, core and info headers.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when the data starts like a bitmap file (the "BM" signature).
bool ProbeBmp(std::span<const std::uint8_t> data);

// Size and depth from the headers, fully checked as for a decode.
InfoResult ReadBmpInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the whole picture. Errors: those of the header check, kCorrupt for
// a colour index beyond the colour table, kTruncated, kBrokenOff.
DecodeResult DecodeBmp(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
