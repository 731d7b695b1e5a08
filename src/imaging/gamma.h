// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Gamma correction of a picture. The user's setting is a gamma value from
// 0.01 to 1.99 (1 = none); the buffer's operation takes an argument around
// 5 instead, from about 1 (darkest) through 5 (unchanged) to 10 (lightest).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/numeric.h"
#include "imaging/image.h"

namespace lumadex::imaging {

// The argument for Gamma from the user's gamma value, in double precision:
// 5 for 1; 5 - 4 (g - 1) above 1; 5 + 5 (1 - g) below 1. So 0.01 gives
// 9.95, 0.5 gives 7.5, 1.5 gives 3 and 1.99 gives 1.04.
double GammaArgument(float gammaCorrection);

// The argument the preparation applies to a queue's pictures, or nothing
// when the queue's gamma flag is clear or the value is exactly 1.
std::optional<double> QueueGammaArgument(Flag16 gammaCorrect, float gammaCorrection);

// The tone curve of an argument: level v (0..255) becomes
// 255 (v / 255) ^ (2 ^ ((5 - argument) / 5)), rounded. Argument 5 is the
// identity, every step of 5 above it halves the exponent (lighter) and every
// step below doubles it (darker); the curve rises with the argument at every
// level, keeps black and white, and never reverses the order of levels.
// Arguments are clamped to -10 .. 20.
std::array<std::uint8_t, 256> GammaCurve(double argument);

// The picture with the curve applied to each channel of every pixel and of
// its palette. Argument 5 returns it unchanged.
Image Gamma(const Image& picture, double argument);
// The same in the picture's own buffer: the saver corrects a prepared
// picture, which may be as large as the screen, without a second one.
void ApplyGamma(Image& picture, double argument);

}  // namespace lumadex::imaging
