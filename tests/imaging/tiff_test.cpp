// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/tiff.h"

#include <gtest/gtest.h>

#include "imaging/lib_builders.h"
#include "imaging/lib_cases.h"
#include "imaging/lib_test_support.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

// Runs once for each shared good TIFF case.
class TiffDecodes : public ::testing::TestWithParam<GoodCase> {};

// Each good case must pass the probe, decode to exactly its sides, depth and pixels, and give the
// same sides from ReadTiffInfo as from the full decode.
TEST_P(TiffDecodes, PixelForPixel) {
  const GoodCase& c = GetParam();
  EXPECT_TRUE(ProbeTiff(c.file));
  auto img = DecodeTiff(c.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, c.width);
  EXPECT_EQ(img->height, c.height);
  EXPECT_EQ(img->colorDepth, c.depth);
  EXPECT_EQ(PixelsOf(img.value()), c.pixels);
  auto info = ReadTiffInfo(c.file, Limits{});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->width, c.width);
  EXPECT_EQ(info->height, c.height);
}

// The name generator names each instance after its case, so case names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, TiffDecodes, ::testing::ValuesIn(TiffGoodCases()),
                         [](const auto& i) { return i.param.name; });

TEST(Tiff, PalettePicturesKeepTheirColourMap) {
  auto img = DecodeTiff(MakeTiff({.samples = 1, .photometric = 3, .colorMap = {R, G, B, W},
                                  .data = {0, 1, 2, 3}}),
                        Limits{});
  ASSERT_TRUE(img.ok());
  // The palette has 256 entries although the file's map has four, and the map's order is kept:
  // entry 2 is still B.
  ASSERT_EQ(img->palette.size(), 256u);
  EXPECT_EQ(img->palette[2], B);
}

class TiffRefuses : public ::testing::TestWithParam<BadCase> {};

// Each case carries its own limits, so a case can set a tight budget.
TEST_P(TiffRefuses, WithTheRightError) {
  const BadCase& c = GetParam();
  EXPECT_EQ(DecodeTiff(c.file, c.limits).error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Malformed, TiffRefuses, ::testing::ValuesIn(TiffBadCases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace lumadex::imaging
