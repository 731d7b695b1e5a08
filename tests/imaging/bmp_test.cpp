// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/bmp.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "imaging/builders.h"
#include "imaging/cases.h"
#include "imaging/colors.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

// Each case carries a whole file and the sides, colour depth and pixels (top row first) it must
// decode to.
class BmpDecodes : public ::testing::TestWithParam<GoodCase> {};

TEST_P(BmpDecodes, PixelForPixel) {
  const GoodCase& c = GetParam();
  // Default Limits are used here; the refusal cases below supply their own.
  auto img = DecodeBmp(c.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, c.width);
  EXPECT_EQ(img->height, c.height);
  EXPECT_EQ(img->colorDepth, c.depth);
  // PixelsOf reads through img.at row by row from the top, so a file stored bottom first must come
  // out flipped to match.
  EXPECT_EQ(PixelsOf(img.value()), c.pixels);
  // The header-only read must report the same depth as the full decode.
  auto info = ReadBmpInfo(c.file, Limits{});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->colorDepth, c.depth);
}

// The lambda names each instance after its case, so every case shows up in the test output under
// its own name.
INSTANTIATE_TEST_SUITE_P(Variants, BmpDecodes, ::testing::ValuesIn(BmpGoodCases()),
                         [](const auto& i) { return i.param.name; });

TEST(Bmp, KeepsTheFilesColourTable) {
  // Each one-byte row is padded by BmpRows to four bytes, and the file's table has three entries
  // rather than the sixteen a 4-bit picture can address.
  auto img = DecodeBmp(MakeBmp({.bits = 4, .palette = {R, G, B},
                                .pixels = BmpRows({{0x01}, {0x22}})}), Limits{});
  ASSERT_TRUE(img.ok());
  // The decoded palette must be the file's three entries exactly, with no entries added to fill
  // out the table.
  EXPECT_EQ(img->palette, (std::vector<Rgb>{R, G, B}));
  EXPECT_EQ(img->pixels[3], 0xff);  // the X byte
}

class BmpRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(BmpRefuses, WithTheRightError) {
  const BadCase& c = GetParam();
  // Only the error code is compared, so a case passes whatever partial image the decoder may have
  // built.
  auto img = DecodeBmp(c.file, c.limits);
  EXPECT_EQ(img.error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Malformed, BmpRefuses, ::testing::ValuesIn(BmpBadCases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace lumadex::imaging
