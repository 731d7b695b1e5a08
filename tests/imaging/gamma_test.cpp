// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/gamma.h"

#include <gtest/gtest.h>

#include "imaging/colour_pictures.h"

namespace lumadex::imaging {
namespace {

// The rows follow two straight lines that meet at 5. From 0 to 1 the argument is 10 minus 5 times
// the gamma: 0.5 gives 7.5. From 1 to 2 it is 5 minus 4 times the amount over 1: 1.5 gives 3 and 2
// gives 1.
struct ArgumentCase {
  const char* name;
  float gamma;
  double argument;
};

class GammaArgumentOf : public ::testing::TestWithParam<ArgumentCase> {};

// The setting is single precision, so 1.99 arrives as 1.99000001.
TEST_P(GammaArgumentOf, Value) {
  EXPECT_NEAR(GammaArgument(GetParam().gamma), GetParam().argument, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, GammaArgumentOf,
                         ::testing::Values(ArgumentCase{"None", 1.0f, 5.0},
                                           ArgumentCase{"Lowest", 0.01f, 9.95},
                                           ArgumentCase{"Half", 0.5f, 7.5},
                                           ArgumentCase{"OneAndHalf", 1.5f, 3.0},
                                           ArgumentCase{"Highest", 1.99f, 1.04},
                                           ArgumentCase{"StoredTwo", 2.0f, 1.0}),
                         [](const auto& i) { return i.param.name; });

// A value comes back only when the flag is set and the gamma is not 1.0. That value is the gamma's
// argument.
TEST(QueueGammaArgument, OnlyWithTheFlagAndAValueOtherThanOne) {
  EXPECT_FALSE(QueueGammaArgument(kFalse16, 0.5f).has_value());
  EXPECT_FALSE(QueueGammaArgument(kTrue16, 1.0f).has_value());
  ASSERT_TRUE(QueueGammaArgument(kTrue16, 0.5f).has_value());
  EXPECT_DOUBLE_EQ(*QueueGammaArgument(kTrue16, 0.5f), 7.5);
  // Any non-zero flag counts as set.
  EXPECT_TRUE(QueueGammaArgument(Flag16{1}, 1.5f).has_value());
}

// The identity holds for every level, for the pixel bytes and for the palette.
TEST(Gamma, FiveIsTheIdentity) {
  const auto curve = GammaCurve(5.0);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(curve[v], v);
  Image img = testing::MakePicture(256, 1, [](int x, int) {
    const auto v = static_cast<std::uint8_t>(x);
    return Rgb{v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v ^ 0x55)};
  });
  img.palette = {Rgb{10, 20, 30}};
  const Image out = Gamma(img, 5.0);
  EXPECT_EQ(out.pixels, img.pixels);
  EXPECT_EQ(out.palette, img.palette);
}

// The curve starts from argument 1.0 and rises in steps of 0.37. Each curve keeps 0 and 255 fixed
// and never falls from one level to the next. No level drops as the argument rises, so arguments
// above 5 brighten the middle and those below darken it.
TEST(Gamma, RisesWithTheArgumentAndKeepsOrderAndEnds) {
  std::array<std::uint8_t, 256> before = GammaCurve(1.0);
  for (double a = 1.04; a <= 10.0; a += 0.37) {
    const auto curve = GammaCurve(a);
    EXPECT_EQ(curve[0], 0) << a;
    EXPECT_EQ(curve[255], 255) << a;
    for (int v = 0; v < 256; ++v) {
      EXPECT_GE(curve[v], before[v]) << "argument " << a << " level " << v;
      if (v > 0) {
        EXPECT_GE(curve[v], curve[v - 1]) << "argument " << a << " level " << v;
      }
    }
    before = curve;
  }
  EXPECT_GT(GammaCurve(7.5)[128], 128);
  EXPECT_LT(GammaCurve(3.0)[128], 128);
}

TEST(Gamma, CorrectsPixelsAndPaletteAlike) {
  Image img = testing::Constant(2, 2, Rgb{100, 150, 200});
  img.palette = {Rgb{100, 150, 200}};
  const Image out = Gamma(img, 7.5);
  const auto curve = GammaCurve(7.5);
  const Rgb want{curve[100], curve[150], curve[200]};
  EXPECT_EQ(out.at(1, 1), want);
  EXPECT_EQ(out.palette[0], want);
  // The byte at offset 7 of a row is left at 0xff by the correction.
  EXPECT_EQ(out.row(1)[7], 0xff);
  // In place: the same result in the same buffer.
  const std::uint8_t* buffer = img.pixels.data();
  // ApplyGamma gives the same result as Gamma but writes it into the picture's own pixel buffer,
  // with no new allocation.
  ApplyGamma(img, 7.5);
  EXPECT_EQ(img.pixels, out.pixels);
  EXPECT_EQ(img.palette, out.palette);
  EXPECT_EQ(img.pixels.data(), buffer);
}

}  // namespace
}  // namespace lumadex::imaging
