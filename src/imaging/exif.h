// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The one EXIF field the decoders use: the orientation of the picture.
#pragma once

#include <cstdint>
#include <span>

namespace lumadex::imaging {

// The orientation value (1..8) from the payload of a JPEG APP1 segment
// (starting "Exif\0\0"), or 1 when the segment is not EXIF, has no
// orientation field, or holds a value outside 1..8. Every read is bounded
// by the segment.
int ExifOrientation(std::span<const std::uint8_t> app1);

}  // namespace lumadex::imaging
