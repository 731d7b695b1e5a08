// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/gif.h"

#include <gtest/gtest.h>

#include "imaging/lib_builders.h"
#include "imaging/lib_cases.h"
#include "imaging/lib_test_support.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

// Each good case is probed, decoded and read for its header. The decoded size and the header size
// must agree with the table and with each other.
class GifDecodes : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GifDecodes, PixelForPixel) {
  const GoodCase& c = GetParam();
  EXPECT_TRUE(ProbeGif(c.file));
  auto img = DecodeGif(c.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, c.width);
  EXPECT_EQ(img->height, c.height);
  EXPECT_EQ(img->colorDepth, c.depth);
  EXPECT_EQ(PixelsOf(img.value()), c.pixels);
  auto info = ReadGifInfo(c.file, Limits{});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->width, c.width);
  EXPECT_EQ(info->height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Variants, GifDecodes, ::testing::ValuesIn(GifGoodCases()),
                         [](const auto& i) { return i.param.name; });

TEST(Gif, KeepsTheColourMapInUseWithTheTransparentEntryGrey) {
  // The local colour map replaces the global one. Its transparent entry, index 2, comes out as
  // grey 192.
  auto img = DecodeGif(MakeGif({.globalMap = {K, K}, .localMap = {R, G, B, W}, .transparent = 2,
                                .indices = {0, 1, 2, 3}}),
                       Limits{});
  ASSERT_TRUE(img.ok());
  EXPECT_EQ(img->palette, (std::vector<Rgb>{R, G, Rgb{192, 192, 192}, W}));
}

TEST(Gif, OnlyTheFirstPictureIsDecoded) {
  // A second frame appended after the first (before the trailer) is ignored.
  Bytes one = MakeGif({.globalMap = {R, G, B, W}, .indices = {0, 0, 0, 0}});
  Bytes two = MakeGif({.globalMap = {R, G, B, W}, .indices = {3, 3, 3, 3}});
  // The last byte of the first file is its trailer. Dropping it lets the second frame follow.
  Bytes both(one.begin(), one.end() - 1);  // without the trailer
  // The first 25 bytes of the second file are skipped. In GIF they are the 6-byte signature, the
  // 7-byte screen descriptor and 12 bytes for the four-entry global map, so only its frame and
  // trailer are appended.
  both.insert(both.end(), two.begin() + 25, two.end());
  auto img = DecodeGif(both, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(PixelsOf(img.value()), (std::vector<Rgb>{R, R, R, R}));
}

class GifRefuses : public ::testing::TestWithParam<BadCase> {};

// Each bad case carries its own limits and the one error the decode must return.
TEST_P(GifRefuses, WithTheRightError) {
  const BadCase& c = GetParam();
  EXPECT_EQ(DecodeGif(c.file, c.limits).error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Malformed, GifRefuses, ::testing::ValuesIn(GifBadCases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace lumadex::imaging
