// SPDX-License-Identifier: GPL-3.0-or-later
//
// The icon test table: tiny icons built here, bitmaps by hand and PNG images
// by libpng.
#include <ostream>

#include "imaging/colors.h"
#include "imaging/grey_box.h"
#include "imaging/lib_builders.h"
#include "imaging/lib_cases.h"

namespace lumadex::imaging::testing {
namespace {

constexpr Rgb kBox = kGreyBox;

// A 2 x 2 bitmap of 24 bits: top row white, white; bottom row blue, red;
// the mask makes the top left pixel transparent.
IcoFixture TwentyFourBitWithMask() {
  return {.bits = 24,
          .xorRows = {255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0},
          .andRows = {0, 0, 0, 0, 0x80, 0, 0, 0}};
}

}  // namespace

std::vector<GoodCase> IcoGoodCases() {
  IcoFixture v5 = TwentyFourBitWithMask();
  v5.headerSize = 124;
  Bytes redDot = MakeIcoBitmap({.width = 1, .height = 1, .xorRows = {0, 0, 255, 255},
                                .andRows = Bytes(4, 0)});
  std::vector<Rgb> sixteen(16, K);
  sixteen[1] = R, sixteen[2] = G, sixteen[3] = B;
  Bytes png = MakePng({.rows = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}}});
  return {
      {"ThirtyTwoBitAlpha", AlphaIco(), 2, 2, 24, {R, kBox, B, Rgb{224, 224, 224}}},
      {"FourBitMask", PaletteMaskIco(), 2, 2, 24, {R, kBox, B, R}},
      {"TwentyFourBitMask", MakeIco(TwentyFourBitWithMask()), 2, 2, 24, {kBox, W, B, R}},
      // Alpha zero everywhere is unset alpha: the mask decides.
      {"ThirtyTwoBitZeroAlphaTakesTheMask",
       MakeIco({.xorRows = {255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0},
                .andRows = {0, 0, 0, 0, 0x40, 0, 0, 0}}),
       2, 2, 24, {G, kBox, B, R}},
      {"V5Header", MakeIco(v5), 2, 2, 24, {kBox, W, B, R}},
      {"LargestImageWins", IcoOf({redDot, MakeIcoBitmap({.bits = 4,
                                                         .palette = sixteen,
                                                         .xorRows = {0x31, 0, 0, 0, 0x12, 0, 0, 0},
                                                         .andRows = Bytes(8, 0)})}),
       2, 2, 24, {R, G, B, R}},
      {"DeepestOfOneSizeWins",
       IcoOf({MakeIcoBitmap(TwentyFourBitWithMask()),
              MakeIcoBitmap({.xorRows = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255},
                             .andRows = Bytes(8, 0)})}),
       2, 2, 24, {R, R, R, R}},
      {"PngImage", IcoOf({png}), 2, 2, 24, {R, G, B, W}},
  };
}

std::vector<BadCase> IcoBadCases() {
  Bytes cut = AlphaIco();
  cut.resize(30);
  Bytes directoryCut = AlphaIco();
  directoryCut.resize(20);
  Bytes shortEntry = AlphaIco();
  shortEntry[14] = 40;  // the entry's size holds the header only
  IcoFixture core = TwentyFourBitWithMask();
  core.headerSize = 12;
  return {
      {"WiderThanTheLimit", AlphaIco(), ImageError::kBadSize, Limits{.maxWidth = 1}},
      {"DirectoryCut", directoryCut, ImageError::kTruncated},
      {"ImageBeyondTheFile", cut, ImageError::kTruncated},
      {"BitmapLongerThanItsEntry", shortEntry, ImageError::kTruncated},
      {"CoreHeaderImage", MakeIco(core), ImageError::kCorrupt},
      {"Cursor", Bytes{0, 0, 2, 0, 1, 0}, ImageError::kCorrupt},
  };
}

}  // namespace lumadex::imaging::testing
