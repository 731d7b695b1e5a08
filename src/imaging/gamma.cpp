// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/gamma.h"

#include <algorithm>
#include <cmath>

namespace lumadex::imaging {

// The argument falls as the gamma rises: exactly 1 gives 5, and the two slopes (4 above, 5 below)
// meet there without a jump.
double GammaArgument(float gammaCorrection) {
  const double g = gammaCorrection;
  if (g == 1.0) return 5.0;
  if (g > 1.0) return 5.0 - 4.0 * (g - 1.0);
  return 5.0 + 5.0 * (1.0 - g);
}

std::optional<double> QueueGammaArgument(Flag16 gammaCorrect, float gammaCorrection) {
  if (!isSet(gammaCorrect) || gammaCorrection == 1.0f) return std::nullopt;
  return GammaArgument(gammaCorrection);
}

std::array<std::uint8_t, 256> GammaCurve(double argument) {
  std::array<std::uint8_t, 256> curve{};
  // A NaN would pass through std::clamp untouched, so it is mapped to 5, the identity curve; for
  // example, 10 gives exponent 2^-1 = 0.5, so level 64 becomes 255 * sqrt(64/255), about 127.7,
  // which rounds to 128.
  const double a = std::isnan(argument) ? 5.0 : std::clamp(argument, -10.0, 20.0);
  const double exponent = std::exp2((5.0 - a) / 5.0);
  for (int v = 0; v < 256; ++v) {
    const double out = 255.0 * std::pow(v / 255.0, exponent);
    // Clamping before the cast keeps the narrowing to a byte from wrapping.
    curve[v] = static_cast<std::uint8_t>(std::clamp(roundHalfEven(out), 0.0, 255.0));
  }
  return curve;
}

void ApplyGamma(Image& picture, double argument) {
  // Only exactly 5 skips the work; any other argument, even one near 5, builds and applies a
  // curve.
  if (argument == 5.0) return;
  const std::array<std::uint8_t, 256> curve = GammaCurve(argument);
  // Limits the pass to the rows the height covers and to the buffer's real size; a negative height
  // gives 0 bytes.
  const std::size_t n = std::min(picture.pixels.size(),
                                 picture.stride() * static_cast<std::size_t>(std::max(picture.height, 0)));
  std::uint8_t* p = picture.pixels.data();
  // Corrects the first three bytes of each 4-byte pixel and leaves the fourth; a trailing partial
  // pixel is skipped.
  for (std::size_t i = 0; i + 3 < n; i += 4) {
    p[i] = curve[p[i]];
    p[i + 1] = curve[p[i + 1]];
    p[i + 2] = curve[p[i + 2]];
  }
  for (Rgb& c : picture.palette) c = Rgb{curve[c.r], curve[c.g], curve[c.b]};
}

Image Gamma(const Image& picture, double argument) {
  Image out = picture;
  ApplyGamma(out, argument);
  return out;
}

}  // namespace lumadex::imaging
