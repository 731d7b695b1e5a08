// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writes pictures as uncompressed Windows bitmaps, the form in which the
// desktop wallpaper is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_view.h"

namespace lumadex::platform {

// A 24-bit bitmap file. Empty when the picture is not valid or a side
// exceeds 32767 pixels.
std::vector<std::uint8_t> EncodeBmp24(const PixelView& picture);

// An 8-bit bitmap file with the picture's palette. Empty when the picture
// is not valid, a side is too long, or an index lies outside the palette.
std::vector<std::uint8_t> EncodeBmp8(const IndexedView& picture);

// Encodes and stores the file atomically, replacing any earlier one. False
// when the picture cannot be encoded or the file cannot be written; an
// earlier file then stays as it was.
bool WriteBmpFile(const std::string& path, const PixelView& picture);
bool WriteBmpFile(const std::string& path, const IndexedView& picture);

}  // namespace lumadex::platform
