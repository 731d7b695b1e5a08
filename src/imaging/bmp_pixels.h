// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Unpacking of one bitmap row into the picture's 32-bit pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/bmp_header.h"
#include "imaging/errors.h"
#include "imaging/image.h"
#include "imaging/indexed_row.h"

namespace lumadex::imaging {

// A row of 16- or 32-bit little-endian pixels with the header's masks;
// with an alpha mask the fourth byte of each pixel is its alpha.
void UnpackMaskedRow(std::span<const std::uint8_t> src, int bits, int width,
                     const BmpHeader& h, std::uint8_t* dst);

// A row of 64-bit pixels: blue, green, red and alpha as 16-bit fixed-point
// numbers with 13 fraction bits, the colours in linear light; colours go to
// sRGB levels, alpha into the fourth byte.
void Unpack64Row(std::span<const std::uint8_t> src, int width, std::uint8_t* dst);

// A row of 24-bit pixels, blue first.
void UnpackBgrRow(std::span<const std::uint8_t> src, int width, std::uint8_t* dst);

}  // namespace lumadex::imaging
