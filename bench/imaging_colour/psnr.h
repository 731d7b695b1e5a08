// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How close a reduced picture looks to its source: both are blurred with the
// same Gaussian first (the eye averages a dither pattern), then compared by
// peak signal-to-noise ratio over the three channels.
#pragma once

#include "imaging/image.h"

namespace lumadex::bench {

// PSNR in decibels of b against a (same size) after a Gaussian blur of
// `sigma` pixels of both; a negative result means the sizes differ.
double BlurredPsnr(const imaging::Image& a, const imaging::Image& b, double sigma);

}  // namespace lumadex::bench
