// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// JPEG XL files (".JXL") through libjxl: lossy and lossless, 8 to 16 bits,
// grey and colour, with alpha, animations showing their first frame,
// turned upright by the codestream's own orientation (libjxl applies it),
// converted to sRGB from the colour space the pixels come out in.
//
// The decoder lives in the JPEG XL codec module, opened on the first decode or
// size read; the probe is the program's own. Without the module every
// decode and size read gives kUnsupported.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True for a bare JPEG XL codestream or the JPEG XL container.
bool ProbeJxl(std::span<const std::uint8_t> data);

// Size (upright) and depth (bits a sample x channels) from the header.
InfoResult ReadJxlInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the picture, or an animation's first frame. The size is checked
// against the limits as soon as libjxl has read the header, before it
// allocates the picture. Errors: kBadSize, kNoMemory, kTruncated, kCorrupt
// for data libjxl rejects, kBrokenOff.
DecodeResult DecodeJxl(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
