// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reads back uncompressed Windows bitmaps (8-bit with a palette, 24-bit
// and 32-bit, rows bottom up or top down), so that the stored wallpaper can
// be painted on the X root window. Compressed and other depths are refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "platform/pixel_view.h"

namespace lumadex::platform {

enum class BmpError { Unreadable, Malformed, Unsupported, TooLarge };

using BmpResult = std::variant<OwnedPicture, BmpError>;

// Decodes a whole file held in memory; pictures of more than `maxPixels`
// pixels are refused before anything is allocated.
BmpResult DecodeBmp(std::span<const std::uint8_t> file, std::size_t maxPixels);

// Reads and decodes a file (regular files only, at most 512 MiB).
BmpResult ReadBmpFile(const std::string& path, std::size_t maxPixels);

}  // namespace lumadex::platform
