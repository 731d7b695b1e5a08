// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// HEIF files (".HEIC", ".HEIF", ".HIF") through libheif with its HEVC
// decoder: the primary image (never a thumbnail stored beside it), 8 to 12
// bits, with alpha, turned upright by 'irot' and 'imir' (libheif applies
// them), converted to sRGB by their ICC profile or coded primaries.
//
// The decoder lives in the HEIF codec module, opened on the first decode or
// size read; the probe is the program's own. Without the module every
// decode and size read gives kUnsupported.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when an ISO media 'ftyp' box names a HEIF brand (AVIF files, also
// HEIF containers, are the AVIF decoder's and are probed first).
bool ProbeHeif(std::span<const std::uint8_t> data);

// Size (upright) and depth (bits a sample x channels) of the primary image.
InfoResult ReadHeifInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the primary image. Its size is checked against the limits before
// the codec runs, and libheif's own size limit is set to the caller's.
// Errors: kBadSize, kNoMemory, kTruncated, kCorrupt for data libheif
// rejects, kUnsupported for a codec or feature it lacks, kBrokenOff.
DecodeResult DecodeHeif(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
