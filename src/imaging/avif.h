// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// AVIF files (".AVIF") through libavif: 8, 10 and 12 bits, with alpha,
// image sequences showing their first frame, turned upright by 'irot' and
// 'imir', converted to sRGB by their ICC profile or coded primaries.
//
// The decoder lives in the AVIF codec module, opened on the first decode or
// size read; the probe is the program's own. Without the module every
// decode and size read gives kUnsupported.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when an ISO media 'ftyp' box names an AVIF brand.
bool ProbeAvif(std::span<const std::uint8_t> data);

// Size (upright) and depth (bits a sample x channels) from the headers.
InfoResult ReadAvifInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the picture, or a sequence's first frame. The size is checked
// against the limits before the AV1 decoder runs. Errors: kBadSize,
// kNoMemory, kTruncated, kCorrupt for data libavif rejects, kUnsupported
// when no AV1 decoder or depth is there, kBrokenOff.
DecodeResult DecodeAvif(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
