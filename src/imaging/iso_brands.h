// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The brands of an ISO media file's leading 'ftyp' box, by which AVIF and
// HEIF files are told apart (both are HEIF containers).
#pragma once

#include <cstdint>
#include <span>

namespace lumadex::imaging {

// True when the data starts with an 'ftyp' box whose major brand or one of
// whose compatible brands is one of `brands` (four characters each).
bool HasIsoBrand(std::span<const std::uint8_t> data, std::span<const char* const> brands);

}  // namespace lumadex::imaging
