// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The fixed palettes: the 20 static colours of a 256-colour display, the
// common 256-colour palette that keeps several pictures looking right at
// once, and the 16 standard colours of small displays. A palette holder is an
// Image without pixels whose palette is the palette.
#pragma once

#include <array>
#include <span>

#include "imaging/image.h"

namespace lumadex::imaging {

// The 20 static display colours: the first ten and the last ten entries of
// a 256-colour display palette, in that order.
const std::array<Rgb, 20>& SystemColors();

// The common palette: the static colours at 0-9 and 246-255, a 6x6x6 cube
// over the levels 0, 40, 90, 142, 197, 255 (red slowest, blue fastest, eight
// of its corners and near-corners left out) at 10-217, fourteen greys at
// 218-231 and fourteen dark tones at 232-245.
const std::array<Rgb, 256>& CommonPaletteColors();

// The 16 standard colours, black first and white last.
const std::array<Rgb, 16>& SixteenColors();

// A palette holder with the given colours (at most 256; more are cut off).
Image CreatePalette(std::span<const Rgb> colors);

// Palette holders with the common and the 16-colour palettes.
Image BuildCommonPalette();
Image BuildSixteenColorPalette();

// Adds the 20 static colours to a picture of at most 236 colours: its
// palette becomes the ten first static colours, its own colours, black
// filler up to 246 entries, and the ten last static colours, so that a
// display palette with the static colours in place can show it unchanged.
// The pixels do not change. A picture without a palette, or with more than
// 236 colours, is returned as it is.
Image AddSystemColors(const Image& picture);

// Bits per pixel that index a palette of this many colours (1, 2, 3, 4 or 8).
int DepthForColors(int colors);

}  // namespace lumadex::imaging
