// SPDX-License-Identifier: GPL-3.0-or-later
//
// Small WebP, AVIF, HEIF and JPEG XL files written in memory by each
// format's own encoder, for the decoder tests and the fuzzing seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/builders.h"
#include "imaging/image.h"

namespace lumadex::imaging::testing {

// A picture as R, G, B, A samples of `bits` bits, top row first.
struct Rgba16 {
  std::uint16_t r = 0, g = 0, b = 0, a = 0;
};

struct ModernFixture {
  int width = 4;
  int height = 3;
  std::vector<Rgba16> pixels;  // width x height; grey files take the red sample
  int bits = 8;                // 8, 10 or 12 (AVIF, HEIF, JPEG XL)
  bool alpha = false;
  bool grey = false;           // AVIF and JPEG XL
  int orientation = 1;         // 1..8: EXIF in WebP, irot/imir in AVIF, JPEG XL's own
  Bytes icc;                   // embedded when not empty
  int frames = 1;              // more than 1: an animation; later frames inverted
  bool lossless = true;        // HEIF is always lossy here
};

// Distinct colours in every pixel, so that a pixel out of place shows.
// With `alpha`, the first row is half transparent and one pixel fully so.
std::vector<Rgba16> TestPattern(int width, int height, int bits, bool alpha, bool grey);

Bytes MakeWebp(const ModernFixture& s);
Bytes MakeAvif(const ModernFixture& s);
Bytes MakeHeif(const ModernFixture& s, bool withThumbnail = false);
Bytes MakeJxl(const ModernFixture& s);

// "Bombs": small files of pictures far larger than their bytes. A JPEG XL
// picture of width x height whose only frame libjxl encodes from a flat
// picture `factor` (2, 4 or 8) times smaller and upsamples when decoding:
// a real, decodable picture of a few kilobytes. And a small file of the
// format with every 'ispe' box (the item's size) rewritten to the given
// sides, for AVIF and HEIF, whose encoders would take minutes and gigabytes
// for a real one.
Bytes MakeJxlUpsampled(int width, int height, int factor);
Bytes WithIspe(Bytes file, std::uint32_t width, std::uint32_t height);

// ICC profiles made by lcms2: Adobe RGB (1998) (D65, its primaries, gamma
// 563/256) and Display P3 (D65, the P3 primaries, the sRGB curve).
Bytes AdobeRgbProfile();
Bytes DisplayP3Profile();

// The picture a correct decoder gives for the fixture's first frame: samples
// rounded to 8 bits, alpha blended over the grey box, turned upright.
Image ExpectedPicture(const ModernFixture& s);

}  // namespace lumadex::imaging::testing
