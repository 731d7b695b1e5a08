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

// Found by the fuzzer: a TGA 2.0 footer naming an extension area in a file
// too short to hold one sent the reader past the end of the data.
TEST(Tga, AFooterInAFileTooShortForAnExtensionAreaIsReadSafely) {
  Bytes file(474, 0);
  const std::uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 8};  // 2 x 1, 32-bit
  std::copy(header, header + 18, file.begin());
  const std::size_t footer = file.size() - 26;
  file[footer] = 18;  // extension area offset, just after the header
  const char signature[] = "TRUEVISION-XFILE.";
  std::copy(signature, signature + 18, file.begin() + static_cast<long>(footer) + 8);
  InfoResult info = ReadTgaInfo(file, Limits{});
  DecodeResult img = DecodeTga(file, Limits{});
  ASSERT_TRUE(info.ok());
  ASSERT_TRUE(img.ok());
  EXPECT_EQ(img->width, 2);
}

}  // namespace
}  // namespace lumadex::imaging
