// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/color_reduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "imaging/colors.h"
#include "imaging/colour_pictures.h"
#include "imaging/palettes.h"

namespace lumadex::imaging {
namespace {

using testing::ColorsOf;
using testing::MakePicture;
using testing::MeanOf;

// True when every colour found in the pixels is one of the picture's palette entries; a picture
// with no pixels passes even with an empty palette.
bool AllPixelsInPalette(const Image& img) {
  std::set<std::tuple<int, int, int>> pal;
  for (const Rgb& c : img.palette) pal.emplace(c.r, c.g, c.b);
  for (const auto& c : ColorsOf(img)) {
    if (!pal.count(c)) return false;
  }
  return true;
}

class ReduceTo : public ::testing::TestWithParam<int> {};

TEST_P(ReduceTo, NeverMoreColoursThanAsked) {
  const int n = GetParam();
  const Image src = testing::PhotoLike(64, 48);
  // With more than 256 distinct colours in the source, every count instantiated below forces the
  // reduction to drop colours.
  ASSERT_GT(ColorsOf(src).size(), 256u);
  // The same checks must hold with and without dithering, so that spreading error to neighbours
  // never lands on a colour outside the chosen palette.
  for (bool dither : {true, false}) {
    auto out = ReduceColors(src, n, {.choosePalette = true, .dither = dither});
    ASSERT_TRUE(out.ok());
    EXPECT_LE(ColorsOf(out.value()).size(), static_cast<std::size_t>(n));
    EXPECT_LE(out->palette.size(), static_cast<std::size_t>(n));
    EXPECT_TRUE(AllPixelsInPalette(out.value()));
    // The depth follows the palette actually produced, not n, so a palette smaller than asked
    // gives a smaller depth.
    EXPECT_EQ(out->colorDepth, DepthForColors(static_cast<int>(out->palette.size())));
    EXPECT_EQ(out->width, src.width);
  }
}

// Each count from 2 up to 256 runs the whole check as a test of its own.
INSTANTIATE_TEST_SUITE_P(Counts, ReduceTo, ::testing::Values(2, 4, 8, 16, 236, 256));

TEST(ReduceColors, KeepsAPictureOfFewColoursExactly) {
  using namespace testing;
  const Rgb seven[7] = {K, W, R, G, B, Y, Rgb{12, 34, 56}};
  // Column 0 alone, where y runs 0 to 6, reaches all seven indices, so the picture holds exactly
  // seven colours.
  const Image src = MakePicture(9, 7, [&](int x, int y) { return seven[(x * 3 + y) % 7]; });
  // Every count is at least seven, so no colour has to go whether the palette is chosen or fixed;
  // seven entries then need depth 3, since 2^3 = 8.
  for (int n : {7, 8, 16}) {
    for (bool choose : {true, false}) {
      auto out = ReduceColors(src, n, {.choosePalette = choose});
      ASSERT_TRUE(out.ok());
      EXPECT_EQ(out->pixels, src.pixels) << n;
      EXPECT_EQ(out->palette.size(), 7u);
      EXPECT_EQ(out->colorDepth, 3);
    }
  }
}

TEST(ReduceColors, SixteenWithTheSwitchOffUsesTheStandardColours) {
  // With choosePalette off, sixteen colours means the fixed set from SixteenColors, in its order,
  // rather than a palette fitted to the picture.
  auto out = ReduceColors(testing::PhotoLike(40, 30), 16, {.choosePalette = false});
  ASSERT_TRUE(out.ok());
  EXPECT_TRUE(std::equal(out->palette.begin(), out->palette.end(), SixteenColors().begin()));
  EXPECT_TRUE(AllPixelsInPalette(out.value()));
  EXPECT_EQ(out->colorDepth, 4);
}

TEST(ReduceColors, TheCallbackCanStopIt) {
  int calls = 0;
  // The callback returns true on calls one and two and false on the third, with an interval of 1.
  DecodeProgress stopAtThird{[&](int) { return ++calls < 3; }, 1};
  auto out = ReduceColors(testing::PhotoLike(40, 30), 16, {}, stopAtThird);
  EXPECT_EQ(out.error(), ImageError::kBrokenOff);
  // Exactly three calls show that nothing more is called once the callback asks to stop.
  EXPECT_EQ(calls, 3);
}

TEST(ReduceColors, DitheringKeepsTheMeanColour) {
  // A smooth ramp is the hard case: without diffusion whole bands would
  // snap to one colour.
  const Image src = MakePicture(128, 64, [](int x, int y) {
    // Red rises by 2 per column to 254, green by 4 per row to 252, and blue stays at 77.
    return Rgb{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 4), 77};
  });
  for (int n : {4, 16}) {
    auto out = ReduceColors(src, n);
    ASSERT_TRUE(out.ok());
    // Each channel's mean must stay within 1.5 levels of the source's, for 4 colours as well as
    // 16.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(MeanOf(out.value(), c), MeanOf(src, c), 1.5) << n;
  }
}

TEST(DitherPal, KeepsTheMeanColourOnAFixedPalette) {
  // Seed 3 gives a grain different from the default seed 1.
  const Image src = testing::PhotoLike(96, 64, 3);
  auto out = DitherPal(src, BuildSixteenColorPalette());
  ASSERT_TRUE(out.ok());
  EXPECT_TRUE(AllPixelsInPalette(out.value()));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(MeanOf(out.value(), c), MeanOf(src, c), 1.5);
}

TEST(PaletteMapping, ExactPaletteColoursStayThemselves) {
  // Every colour of the common palette once, twice over.
  const auto& common = CommonPaletteColors();
  // Index y*32+x runs 0 to 511, so pixel (0,8), at index 256, starts the palette over.
  const Image src = MakePicture(32, 16, [&](int x, int y) { return common[(y * 32 + x) % 256]; });
  // All three mapping calls take their palette from this holder picture.
  const Image holder = BuildCommonPalette();
  auto remapped = RemapPal(src, holder);
  auto dithered = DitherPal(src, holder);
  auto converted = ConvertToPalette(src, holder);
  ASSERT_TRUE(remapped.ok() && dithered.ok() && converted.ok());
  EXPECT_EQ(remapped->pixels, src.pixels);
  EXPECT_EQ(dithered->pixels, src.pixels);
  EXPECT_EQ(converted->pixels, src.pixels);
  // The remapped picture carries the holder's full 256 entries and the depth that fits them.
  EXPECT_EQ(remapped->palette.size(), 256u);
  EXPECT_EQ(remapped->colorDepth, 8);
}

TEST(PaletteMapping, ConvertPicksTheNearestColour) {
  using namespace testing;
  const Image src = MakePicture(3, 1, [](int x, int) {
    return x == 0 ? Rgb{250, 10, 5} : (x == 1 ? Rgb{100, 100, 100} : Rgb{20, 20, 150});
  });
  auto out = ConvertToPalette(src, BuildSixteenColorPalette());
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->at(0, 0), R);
  // Grey 100 is 28 levels from 128 in each channel but 100 from black; 20,20,150 is 22 levels of
  // blue from 0,0,128 but 105 from 0,0,255.
  EXPECT_EQ(out->at(1, 0), (Rgb{128, 128, 128}));
  EXPECT_EQ(out->at(2, 0), (Rgb{0, 0, 128}));
}

TEST(PaletteMapping, RefusesAHolderWithoutPalette) {
  const Image src = testing::Constant(2, 2, testing::R);
  // Image{} has no palette, and src is a direct-colour picture without one, so all three refuse
  // with kCorrupt.
  EXPECT_EQ(DitherPal(src, Image{}).error(), ImageError::kCorrupt);
  EXPECT_EQ(RemapPal(src, src).error(), ImageError::kCorrupt);
  EXPECT_EQ(ConvertToPalette(src, Image{}).error(), ImageError::kCorrupt);
}

TEST(IncreaseColors, DropsThePaletteAndKeepsThePixels) {
  Image src = testing::Constant(2, 2, testing::G);
  src.colorDepth = 8;
  src.palette = {testing::G};
  const Image out = IncreaseColors(src, 24);
  EXPECT_EQ(out.colorDepth, 24);
  EXPECT_TRUE(out.palette.empty());
  EXPECT_EQ(out.pixels, src.pixels);
  src.colorDepth = 32;
  // A depth already above the target is kept: 32 stays 32 when 24 is asked.
  EXPECT_EQ(IncreaseColors(src, 24).colorDepth, 32);
}

}  // namespace
}  // namespace lumadex::imaging
