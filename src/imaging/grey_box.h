// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Transparency is shown on the grey box colour: the picture buffer has no
// alpha, so pixels that a file marks as (partly) transparent are blended
// over the same light grey that icons are rendered on.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"

namespace lumadex::imaging {

inline constexpr Rgb kGreyBox{192, 192, 192};

// Blends pixels stored as B, G, R, A with straight (not premultiplied)
// alpha over the grey box and sets A to 255.
void BlendStraightOverGreyBox(std::span<std::uint8_t> bgra);

// The same for colours already multiplied by their alpha.
void BlendPremultipliedOverGreyBox(std::span<std::uint8_t> bgra);

// One colour with straight alpha over the grey box.
Rgb OverGreyBox(Rgb c, std::uint8_t alpha);

}  // namespace lumadex::imaging
