// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Rows of packed colour indices, shared by the formats that store them the
// same way.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/errors.h"
#include "imaging/image.h"

namespace lumadex::imaging {

// A row of 1-, 2-, 4- or 8-bit colour indices, the leftmost pixel in the
// high bits of the first byte, into 32-bit pixels. src holds at least
// width * bits bits. kCorrupt when an index is beyond the palette.
ImageError UnpackIndexedRow(std::span<const std::uint8_t> src, int bits, int width,
                            const std::vector<Rgb>& palette, std::uint8_t* dst);

}  // namespace lumadex::imaging
