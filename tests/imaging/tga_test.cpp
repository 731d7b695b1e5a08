// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/tga.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imaging/builders.h"
#include "imaging/cases.h"
#include "imaging/colors.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

class TgaDecodes : public ::testing::TestWithParam<GoodCase> {};

TEST_P(TgaDecodes, PixelForPixel) {
  const GoodCase& c = GetParam();
  EXPECT_TRUE(ProbeTga(c.file));
  auto img = DecodeTga(c.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, c.width);
  EXPECT_EQ(img->height, c.height);
  EXPECT_EQ(img->colorDepth, c.depth);
  EXPECT_EQ(PixelsOf(img.value()), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Variants, TgaDecodes, ::testing::ValuesIn(TgaGoodCases()),
                         [](const auto& i) { return i.param.name; });

TEST(Tga, ProbeRejectsTextAndOtherFormats) {
  const std::string text = "Dear diary, today the screen saver ran all night.";
  EXPECT_FALSE(ProbeTga(Bytes(text.begin(), text.end())));
  EXPECT_FALSE(ProbeTga(MakeBmp({})));
  EXPECT_FALSE(ProbeTga(MakePcx({.data = Bytes(4, 1)})));
}

class TgaRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(TgaRefuses, WithTheRightError) {
  const BadCase& c = GetParam();
  EXPECT_EQ(DecodeTga(c.file, c.limits).error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Malformed, TgaRefuses, ::testing::ValuesIn(TgaBadCases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace lumadex::imaging
