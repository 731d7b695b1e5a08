// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The brands of an ISO media file's leading 'ftyp' box, by which AVIF and
// HEIF files are told apart (both are HEIF containers).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumadex::imaging {

// True when the data starts with an 'ftyp' box whose major brand or one of
// whose compatible brands is one of `brands` (four characters each).
bool HasIsoBrand(std::span<const std::uint8_t> data, std::span<const char* const> brands);

// True when the top-level boxes claim more bytes than the data holds: the
// file was cut short. Box sizes of 1 (64-bit size follows) are read; a size
// of 0 (box runs to the end) never counts as cut.
bool IsoBoxesRunPastEnd(std::span<const std::uint8_t> data);

struct IsoSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The largest picture any 'ispe' property claims (meta > iprp > ipco >
// ispe), by pixel count, or nothing when there is none. Lets a decoder
// check a picture's size before its library reads anything.
std::optional<IsoSize> LargestIspe(std::span<const std::uint8_t> data);

// The largest canvas a derived picture's own data claims: a 'grid' or an
// 'iovl' item (meta > iinf, iloc, idat, iref), whose canvas the libraries
// allocate whole whatever its 'ispe' property says; nothing when there is
// none or it cannot be read.
std::optional<IsoSize> LargestDerivedCanvas(std::span<const std::uint8_t> data);

}  // namespace lumadex::imaging
