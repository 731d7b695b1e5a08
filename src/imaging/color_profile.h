// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Colour management through lcms2, which lives in the colour module and is
// loaded the first time a picture describes its colours. Pictures that describe their colours,
// by an embedded ICC profile or by the coded colour primaries of AVIF and
// HEIF ("nclx"), are converted to sRGB when they are decoded, since the
// display is taken to be sRGB. Pictures without a description stay as they
// are, and so do pictures whose description cannot be read: a damaged
// profile must not cost a readable picture, and neither does a missing
// colour module.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace lumadex::imaging {

// The chromaticities of a PNG cHRM chunk: white point and primaries, as
// x, y pairs.
struct Chromaticities {
  double whiteX, whiteY, redX, redY, greenX, greenY, blueX, blueY;
};

// A conversion of one picture's colours to sRGB, built once from what the
// file says and then applied row by row as the decoder produces rows.
// Building one gives nothing when the description cannot be read, is not an
// RGB one, or gives sRGB's own colours anyway (every level of a test grid
// within one of where it started): such pictures are left as they are, at
// no cost per pixel. One conversion is used by one thread at a time.
class SrgbConversion {
 public:
  // From an embedded ICC profile (JPEG APP2, PNG iCCP, TIFF).
  static std::optional<SrgbConversion> FromIcc(std::span<const std::uint8_t> icc);
  // From a PNG's gAMA and cHRM chunks: the file's samples are
  // light^fileGamma (0.45455 for the common 1/2.2).
  static std::optional<SrgbConversion> FromGammaAndChromaticities(double fileGamma,
                                                                  const Chromaticities& c);

  // Converts B, G, R, A (or B, G, R, X) pixels in place; alpha is kept.
  void apply(std::span<std::uint8_t> bgra) const;

  struct Impl;

 private:
  explicit SrgbConversion(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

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
