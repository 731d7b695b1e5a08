// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ico.h"

#include <gtest/gtest.h>

#include "imaging/builders.h"
#include "imaging/colors.h"
#include "imaging/lib_builders.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

constexpr Rgb kBox{192, 192, 192};

TEST(Ico, AlphaShowsTheGreyBox) {
  auto img = DecodeIco(AlphaIco(), Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, 2);
  EXPECT_EQ(img->height, 2);
  EXPECT_EQ(img->colorDepth, 24);
  EXPECT_EQ(PixelsOf(img.value()), (std::vector<Rgb>{R, kBox, B, Rgb{224, 224, 224}}));
}

TEST(Ico, TheMaskShowsTheGreyBoxInAPaletteIcon) {
  auto img = DecodeIco(PaletteMaskIco(), Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(PixelsOf(img.value()), (std::vector<Rgb>{R, kBox, B, R}));
}

TEST(Ico, RefusesWhatItCannotRead) {
  EXPECT_EQ(DecodeIco(AlphaIco(), Limits{.maxWidth = 1}).error(), ImageError::kBadSize);
  Bytes cut = AlphaIco();
  cut.resize(30);
  EXPECT_EQ(DecodeIco(cut, Limits{}).error(), ImageError::kCorrupt);
  EXPECT_EQ(DecodeIco(Bytes{0, 0, 2, 0, 1, 0}, Limits{}).error(), ImageError::kCorrupt);
}

TEST(Ico, IsFoundByContentOnlyWhenPluggedIn) {
  Bytes file = AlphaIco();
  EXPECT_EQ(FindContentDecoder(file), nullptr);
  const ContentDecoder* d = FindContentDecoder(file, IcoContentDecoders());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(d->name), "ico");
  auto img = DecodeByContent(file, Limits{}, {}, IcoContentDecoders());
  ASSERT_TRUE(img.ok());
  auto info = ReadInfoByContent(file, Limits{}, IcoContentDecoders());
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->colorDepth, 24);
}

TEST(Ico, ProbeWantsTheIconDirectory) {
  EXPECT_TRUE(ProbeIco(Bytes{0, 0, 1, 0, 1, 0}));
  EXPECT_FALSE(ProbeIco(Bytes{0, 0, 2, 0, 1, 0}));  // a cursor
  EXPECT_FALSE(ProbeIco(Bytes{0, 0, 1, 0, 0, 0}));  // no images
  EXPECT_FALSE(ProbeIco(Bytes{0, 0, 1}));
}

}  // namespace
}  // namespace lumadex::imaging
