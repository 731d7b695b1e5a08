// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Choosing a palette for a picture: Xiaolin Wu's colour quantizer. The
// colours are counted in a 32 x 32 x 32 histogram with their sums and sums of
// squares; the colour box with the largest variance is cut in two, along the
// axis and at the place that reduce the variance most, until there are as
// many boxes as colours wanted. Each palette colour is the exact mean of the
// picture's pixels in its box.
#pragma once

#include <vector>

#include "imaging/image.h"

namespace lumadex::imaging {

// At most maxColors (1 to 256) colours for the picture; fewer when the
// picture's colours cannot be split further. An empty picture gives none.
std::vector<Rgb> WuPalette(const Image& picture, int maxColors);

}  // namespace lumadex::imaging
