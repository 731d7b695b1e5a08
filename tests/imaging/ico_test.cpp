// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ico.h"

#include <gtest/gtest.h>

#include <string>

#include "imaging/builders.h"
#include "imaging/lib_builders.h"
#include "imaging/lib_cases.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and tables

// The good icons are decoded and their sizes read. Masked or transparent pixels come out as the
// grey box colour.
class IcoDecodes : public ::testing::TestWithParam<GoodCase> {};

TEST_P(IcoDecodes, OnTheGreyBox) {
  const GoodCase& c = GetParam();
  auto img = DecodeIco(c.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, c.width);
  EXPECT_EQ(img->height, c.height);
  EXPECT_EQ(img->colorDepth, c.depth);
  EXPECT_EQ(PixelsOf(img.value()), c.pixels);
  auto info = ReadIcoInfo(c.file, Limits{});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->width, c.width);
  EXPECT_EQ(info->height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Variants, IcoDecodes, ::testing::ValuesIn(IcoGoodCases()),
                         [](const auto& i) { return i.param.name; });

class IcoRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(IcoRefuses, WithTheRightError) {
  const BadCase& c = GetParam();
  EXPECT_EQ(DecodeIco(c.file, c.limits).error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Malformed, IcoRefuses, ::testing::ValuesIn(IcoBadCases()),
                         [](const auto& i) { return i.param.name; });
// The decoder is chosen from the bytes alone and is named "ico". The header read through it
// reports a depth of 24.
TEST(Ico, IsFoundByContent) {
  Bytes file = AlphaIco();
  const ContentDecoder* d = FindContentDecoder(file);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(d->name), "ico");
  auto info = ReadInfoByContent(file, Limits{});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->colorDepth, 24);
}

// The probe needs six bytes: a reserved zero, type 1 and a non-zero image count, each
// little-endian. Type 2, a count of 0 or fewer bytes are refused.
TEST(Ico, ProbeWantsTheIconDirectory) {
  EXPECT_TRUE(ProbeIco(Bytes{0, 0, 1, 0, 1, 0}));
  EXPECT_FALSE(ProbeIco(Bytes{0, 0, 2, 0, 1, 0}));  // a cursor
  EXPECT_FALSE(ProbeIco(Bytes{0, 0, 1, 0, 0, 0}));  // no images
  EXPECT_FALSE(ProbeIco(Bytes{0, 0, 1}));
}

}  // namespace
}  // namespace lumadex::imaging
