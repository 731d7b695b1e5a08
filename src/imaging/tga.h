// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Truevision TARGA files (".TGA"): colour-mapped, true-colour (15, 16, 24
// and 32 bits) and grey pictures (8 bits, and 16 with alpha), raw or
// run-length encoded, with any of the four origins. Alpha that the file
// declares is blended over the grey box; alpha that is zero everywhere is
// taken as unset and the picture stays opaque.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when the header fields are plausible for a TARGA file. The format has
// no signature, so this is tried after every format that has one.
bool ProbeTga(std::span<const std::uint8_t> data);

// Size and depth from the header, fully checked as for a decode.
InfoResult ReadTgaInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the whole picture. Errors: those of the header check, kCorrupt for
// a colour index outside the colour map, kTruncated, kBrokenOff.
DecodeResult DecodeTga(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
