// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Colour management through lcms2. Pictures that describe their colours,
// by an embedded ICC profile or by the coded colour primaries of AVIF and
// HEIF ("nclx"), are converted to sRGB when they are decoded, since the
// display is taken to be sRGB. Pictures without a description stay as they
// are, and so do pictures whose description cannot be read: a damaged
// profile must not cost a readable picture.
#pragma once

#include <cstdint>
#include <span>

namespace lumadex::imaging {

// Converts B, G, R, A pixels (8 bits each, alpha kept as it is) from the
// colour space of the ICC profile to sRGB, in place. False, with the pixels
// untouched, when the profile cannot be read, is not an RGB profile, or
// lcms2 cannot build the transform.
bool ConvertIccToSrgb(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> icc);

// The colour primaries and transfer characteristics codes of ITU-T H.273,
// as AVIF and HEIF carry them.
struct CodedColour {
  int primaries = 2;  // 2: unspecified
  int transfer = 2;
};

// Converts B, G, R, A pixels described by coded primaries to sRGB, in place.
// BT.709 primaries (the same as sRGB's) and unspecified ones leave the
// pixels as they are; BT.2020 and Display P3 primaries are converted. The
// transfer is taken as sRGB's curve except for linear (8). False, with the
// pixels untouched, for primaries or transfers not handled here (PQ, HLG).
bool ConvertCodedToSrgb(std::span<std::uint8_t> bgra, CodedColour colour);

}  // namespace lumadex::imaging
