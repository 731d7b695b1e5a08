// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ico.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "imaging/builders.h"
#include "imaging/colors.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

constexpr Rgb kBox{192, 192, 192};

struct IconImage {
  int width = 2, height = 2, bits = 32;
  std::vector<Rgb> palette = {};  // for bits < 16, written as B, G, R, 0
  Bytes xorRows = {};             // bottom row first, padded
  Bytes andRows = {};             // bottom row first, padded; 1 = transparent
};

// An icon file with one image: directory, entry, and a bitmap whose header
// counts the colour rows and the mask rows together.
Bytes MakeIco(const IconImage& s) {
  const std::size_t image = 40 + s.palette.size() * 4 + s.xorRows.size() + s.andRows.size();
  Bytes f(6 + 16 + image);
  ByteWriter w(f);
  w.u16le(0);  // reserved
  w.u16le(1);  // icon
  w.u16le(1);  // one image
  w.u8(static_cast<std::uint8_t>(s.width));
  w.u8(static_cast<std::uint8_t>(s.height));
  w.u8(static_cast<std::uint8_t>(s.palette.size()));
  w.u8(0);
  w.u16le(1);  // planes
  w.u16le(static_cast<std::uint16_t>(s.bits));
  w.u32le(static_cast<std::uint32_t>(image));
  w.u32le(22);  // image offset
  w.u32le(40);
  w.i32le(s.width);
  w.i32le(s.height * 2);
  w.u16le(1);
  w.u16le(static_cast<std::uint16_t>(s.bits));
  w.fill(0, 24);  // compression, sizes, resolutions, colour counts
  for (const Rgb& c : s.palette) w.bytes(Bytes{c.b, c.g, c.r, 0});
  w.bytes(s.xorRows);
  w.bytes(s.andRows);
  EXPECT_TRUE(w.ok());
  return f;
}

Bytes AlphaIcon() {
  // Bottom row: blue, white at half alpha; top row: red, fully transparent green.
  return MakeIco({.xorRows = {255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 255, 255, 0, 255, 0, 0},
                  .andRows = Bytes(8, 0)});
}

TEST(Ico, AlphaShowsTheGreyBox) {
  auto img = DecodeIco(AlphaIcon(), Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, 2);
  EXPECT_EQ(img->height, 2);
  EXPECT_EQ(img->colorDepth, 24);
  EXPECT_EQ(PixelsOf(img.value()), (std::vector<Rgb>{R, kBox, B, Rgb{224, 224, 224}}));
}

TEST(Ico, TheMaskShowsTheGreyBoxInAPaletteIcon) {
  std::vector<Rgb> palette(16, K);
  palette[1] = R;
  palette[2] = G;
  palette[3] = B;
  // Four-bit rows (one byte, padded to four); mask rows likewise. Bottom
  // row: blue, red; top row: red, green with its mask bit set.
  Bytes file = MakeIco({.bits = 4, .palette = palette,
                        .xorRows = {0x31, 0, 0, 0, 0x12, 0, 0, 0},
                        .andRows = {0x00, 0, 0, 0, 0x40, 0, 0, 0}});
  auto img = DecodeIco(file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(PixelsOf(img.value()), (std::vector<Rgb>{R, kBox, B, R}));
}

TEST(Ico, RefusesWhatItCannotRead) {
  EXPECT_EQ(DecodeIco(AlphaIcon(), Limits{.maxWidth = 1}).error(), ImageError::kBadSize);
  Bytes cut = AlphaIcon();
  cut.resize(30);
  EXPECT_EQ(DecodeIco(cut, Limits{}).error(), ImageError::kCorrupt);
  EXPECT_EQ(DecodeIco(Bytes{0, 0, 2, 0, 1, 0}, Limits{}).error(), ImageError::kCorrupt);
}

TEST(Ico, IsFoundByContentOnlyWhenPluggedIn) {
  Bytes file = AlphaIcon();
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
