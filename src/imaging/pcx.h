// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// ZSoft paintbrush files (".PCX"): 1, 2, 4 and 8 bits in one plane, 1 bit in
// two to four planes (EGA), 8 bits in three or four planes (24 bits, and 32
// whose fourth plane is alpha, blended over the grey box unless it is zero
// everywhere). EGA pictures take the header's colour table, or the standard
// EGA colours when the table is empty.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when the first bytes are a plausible PCX header (signature 0x0A,
// a known version, encoding and bit depth).
bool ProbePcx(std::span<const std::uint8_t> data);

// Size and depth from the header, fully checked as for a decode.
InfoResult ReadPcxInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the whole picture. Errors: those of the header check, kTruncated
// when the run-length data ends early, kBrokenOff.
DecodeResult DecodePcx(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
