// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/png.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "imaging/lib_builders.h"
#include "imaging/lib_cases.h"
#include "imaging/lib_test_support.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

class PngDecodes : public ::testing::TestWithParam<GoodCase> {};

TEST_P(PngDecodes, PixelForPixel) {
  const GoodCase& c = GetParam();
  EXPECT_TRUE(ProbePng(c.file));
  auto img = DecodePng(c.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, c.width);
  EXPECT_EQ(img->height, c.height);
  EXPECT_EQ(img->colorDepth, c.depth);
  EXPECT_EQ(PixelsOf(img.value()), c.pixels);
  auto info = ReadPngInfo(c.file, Limits{});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->colorDepth, c.depth);
}

INSTANTIATE_TEST_SUITE_P(Variants, PngDecodes, ::testing::ValuesIn(PngGoodCases()),
                         [](const auto& i) { return i.param.name; });

TEST(Png, PalettePicturesKeepTheirTableWithTransparencyOnTheGreyBox) {
  auto img = DecodePng(MakePng({.colorType = 3, .palette = {R, G}, .paletteAlpha = {0},
                                .rows = {{0, 1}, {1, 0}}}),
                       Limits{});
  ASSERT_TRUE(img.ok());
  EXPECT_EQ(img->palette, (std::vector<Rgb>{Rgb{192, 192, 192}, G}));
}

TEST(Png, DirectColourKeepsNoTable) {
  auto img = DecodePng(MakePng({.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}}), Limits{});
  ASSERT_TRUE(img.ok());
  EXPECT_TRUE(img->palette.empty());
}

// libpng's own allocations are capped, so that damaged data cannot make it
// take hundreds of megabytes; what a good file needs must stay within the
// cap: a text chunk at the chunk limit and the widest 16-bit RGBA row.
TEST(Png, TheLargestChunkAndTheWidestRowStillDecode) {
  const std::string text(kMaxPngChunkBytes - 64, 'a');
  EXPECT_TRUE(DecodePng(MakePng({.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, .text = text}),
                        Limits{}));
  const Bytes row(32767 * 8, 0x80);
  auto wide = DecodePng(MakePng({.width = 32767, .height = 1, .colorType = 6, .bitDepth = 16,
                                 .interlaced = true, .rows = {row}}),
                        Limits{});
  ASSERT_TRUE(wide.ok()) << wide.errorNumber();
  EXPECT_EQ(wide->width, 32767);
}

// A text chunk whose length field claims nearly two gigabytes, in a file of
// a hundred bytes (found by fuzzing): libpng would take and clear a buffer
// of that size before finding the data missing.
TEST(Png, AChunkClaimingGigabytesCostsNoMemory) {
  Bytes file = MakePng({.width = 1, .height = 1, .colorType = 0, .rows = {{7}}});
  const Bytes chunk = {0x6d, 0x6f, 0x72, 0x79, 't', 'E', 'X', 't', 'k', 0, 'v', 'a', 'l', 'u', 'e'};
  file.insert(file.begin() + 33, chunk.begin(), chunk.end());  // right after IHDR
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  auto img = DecodePng(file, Limits{});
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_FALSE(img.ok());
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB taken";
}

class PngRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(PngRefuses, WithTheRightError) {
  const BadCase& c = GetParam();
  EXPECT_EQ(DecodePng(c.file, c.limits).error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Malformed, PngRefuses, ::testing::ValuesIn(PngBadCases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace lumadex::imaging
