// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/pcx.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imaging/builders.h"
#include "imaging/cases.h"
#include "imaging/colors.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

// Each GoodCase from PcxGoodCases must decode to its stated width, height, colour depth and pixel
// colours.
class PcxDecodes : public ::testing::TestWithParam<GoodCase> {};

TEST_P(PcxDecodes, PixelForPixel) {
  const GoodCase& c = GetParam();
  auto img = DecodePcx(c.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, c.width);
  EXPECT_EQ(img->height, c.height);
  EXPECT_EQ(img->colorDepth, c.depth);
  EXPECT_EQ(PixelsOf(img.value()), c.pixels);
}

// The case name becomes the gtest instance name.
INSTANTIATE_TEST_SUITE_P(Variants, PcxDecodes, ::testing::ValuesIn(PcxGoodCases()),
                         [](const auto& i) { return i.param.name; });

class PcxRefuses : public ::testing::TestWithParam<BadCase> {};

// Each BadCase is decoded with its own limits; OverPixelBudget sets maxPixels to 3 so that a valid
// file fails. The exact ImageError must match.
TEST_P(PcxRefuses, WithTheRightError) {
  const BadCase& c = GetParam();
  EXPECT_EQ(DecodePcx(c.file, c.limits).error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Malformed, PcxRefuses, ::testing::ValuesIn(PcxBadCases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace lumadex::imaging
