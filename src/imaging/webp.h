// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// WebP files (".WEBP") through libwebp: lossy and lossless, with alpha,
// animated ones showing their first frame, turned upright by their EXIF
// orientation and converted to sRGB by their ICC profile.
//
// The decoder lives in the WebP codec module, opened on the first decode or
// size read; the probe is the program's own. Without the module every
// decode and size read gives kUnsupported.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when the data starts with a RIFF header of form WEBP.
bool ProbeWebp(std::span<const std::uint8_t> data);

// Size (upright, the canvas of an animation) and depth: 32 with alpha,
// else 24.
InfoResult ReadWebpInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the picture, or an animation's first frame. The size is checked
// against the limits before libwebp allocates. Errors: kBadSize, kNoMemory,
// kTruncated when the data ends early, kCorrupt for data libwebp rejects,
// kBrokenOff.
DecodeResult DecodeWebp(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
