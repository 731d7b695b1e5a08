// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/tga.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imaging/builders.h"
#include "imaging/colors.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

constexpr std::uint8_t kTopDown = 0x20, kRightToLeft = 0x10;

struct GoodCase {
  std::string name;
  friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }
  Bytes file;
  int width, height, depth;
  std::vector<Rgb> pixels;  // top row first
};

std::vector<GoodCase> GoodCases() {
  const Rgb mid{131, 131, 131};  // 16 of 31 in each five-bit channel
  return {
      {"ColorMappedBottomLeft",
       MakeTga({.imageType = 1, .pixelBits = 8, .colorMap = {R, G, B, W}, .data = {2, 3, 0, 1}}),
       2, 2, 8, {R, G, B, W}},
      {"ColorMapFirstEntry",
       MakeTga({.imageType = 1, .height = 1, .pixelBits = 8, .mapFirst = 10, .colorMap = {R, G},
                .data = {11, 10}}),
       2, 1, 8, {G, R}},
      {"ColorMapSixteenBitEntries",
       MakeTga({.imageType = 1, .height = 1, .pixelBits = 8, .mapEntryBits = 16, .colorMap = {R, B},
                .data = {0, 1}}),
       2, 1, 8, {R, B}},
      {"TrueColor24BottomLeft",
       MakeTga({.data = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0}}), 2, 2, 24, {R, G, B, W}},
      {"TrueColor24TopLeft",
       MakeTga({.descriptor = kTopDown, .data = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}}),
       2, 2, 24, {R, G, B, W}},
      {"TrueColor32",
       MakeTga({.height = 1, .pixelBits = 32, .descriptor = 8, .data = {0, 0, 255, 0, 0, 255, 0, 128}}),
       2, 1, 32, {R, G}},
      {"TrueColor16", MakeTga({.height = 1, .pixelBits = 16, .data = {0x00, 0x7c, 0x10, 0x42}}),
       2, 1, 16, {R, mid}},
      {"TrueColor15", MakeTga({.height = 1, .pixelBits = 15, .data = {0xe0, 0x03, 0x10, 0x42}}),
       2, 1, 15, {G, mid}},
      {"Grey", MakeTga({.imageType = 3, .height = 1, .pixelBits = 8, .data = {0x10, 0xf0}}),
       2, 1, 8, {Rgb{16, 16, 16}, Rgb{240, 240, 240}}},
      // A run of three red pixels runs on from the first row into the
      // second; a raw packet of one green pixel ends it.
      {"RlePacketAcrossRows",
       MakeTga({.imageType = 10, .descriptor = kTopDown,
                .data = {0x82, 0, 0, 255, 0x00, 0, 255, 0}}),
       2, 2, 24, {R, R, R, G}},
      {"RleColorMapped",
       MakeTga({.imageType = 9, .pixelBits = 8, .colorMap = {R, G, B}, .data = {0x81, 0, 0x01, 1, 2}}),
       2, 2, 8, {G, B, R, R}},
      {"RleGrey", MakeTga({.imageType = 11, .width = 3, .height = 1, .pixelBits = 8, .data = {0x82, 0x80}}),
       3, 1, 8, {Rgb{128, 128, 128}, Rgb{128, 128, 128}, Rgb{128, 128, 128}}},
      {"TopRightOrigin",
       MakeTga({.height = 1, .descriptor = kTopDown | kRightToLeft, .data = {0, 0, 255, 0, 255, 0}}),
       2, 1, 24, {G, R}},
      {"ImageIdSkipped",
       MakeTga({.width = 1, .height = 1, .id = {'h', 'e', 'l', 'l', 'o'}, .data = {255, 0, 0}}),
       1, 1, 24, {B}},
  };
}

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

INSTANTIATE_TEST_SUITE_P(Variants, TgaDecodes, ::testing::ValuesIn(GoodCases()),
                         [](const auto& i) { return i.param.name; });

TEST(Tga, ProbeRejectsTextAndOtherFormats) {
  const std::string text = "Dear diary, today the screen saver ran all night.";
  EXPECT_FALSE(ProbeTga(Bytes(text.begin(), text.end())));
  EXPECT_FALSE(ProbeTga(MakeBmp({})));
  EXPECT_FALSE(ProbeTga(MakePcx({.data = Bytes(4, 1)})));
}

struct BadCase {
  std::string name;
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
  Bytes file;
  ImageError error;
  Limits limits = {};
};

Bytes WithByte(Bytes b, std::size_t at, std::uint8_t v) {
  b.at(at) = v;
  return b;
}
Bytes Cut(Bytes b, std::size_t n) {
  b.resize(b.size() - n);
  return b;
}

std::vector<BadCase> BadCases() {
  const Bytes ok = MakeTga({.data = Bytes(12, 7)});
  return {
      {"Empty", {}, ImageError::kTruncated},
      {"ShortHeader", Bytes(ok.begin(), ok.begin() + 10), ImageError::kTruncated},
      {"UnknownImageType", WithByte(ok, 2, 5), ImageError::kCorrupt},
      {"InterleavedRows", WithByte(ok, 17, 0x40), ImageError::kCorrupt},
      {"ZeroWidth", MakeTga({.width = 0}), ImageError::kBadSize},
      {"WiderThanLimit", MakeTga({.width = 40000}), ImageError::kBadSize},
      {"OverPixelBudget", ok, ImageError::kNoMemory, Limits{.maxPixels = 3}},
      {"GreySixteenBits", MakeTga({.imageType = 3, .pixelBits = 16, .data = Bytes(8)}),
       ImageError::kUnsupported},
      {"ColorMappedWithoutMap", MakeTga({.imageType = 1, .pixelBits = 8, .data = Bytes(4)}),
       ImageError::kCorrupt},
      {"IndexBeyondMap",
       MakeTga({.imageType = 1, .pixelBits = 8, .colorMap = {R, G}, .data = {0, 1, 2, 0}}),
       ImageError::kCorrupt},
      {"IndexBelowFirstEntry",
       MakeTga({.imageType = 1, .pixelBits = 8, .mapFirst = 10, .colorMap = {R, G}, .data = {10, 11, 3, 10}}),
       ImageError::kCorrupt},
      {"ColorMapCut", Cut(MakeTga({.imageType = 1, .pixelBits = 8, .colorMap = {R, G, B, W}}), 3),
       ImageError::kTruncated},
      {"RawDataShort", Cut(ok, 3), ImageError::kTruncated},
      {"RleDataEndsEarly", MakeTga({.imageType = 10, .data = {0x00, 1, 2, 3}}), ImageError::kTruncated},
      {"RleRunValueCut", MakeTga({.imageType = 10, .width = 1, .height = 1, .data = {0x80, 1, 2}}),
       ImageError::kTruncated},
      {"RlePacketsCannotFillPicture",
       MakeTga({.imageType = 10, .width = 1000, .height = 1000, .data = {0xff, 1, 2, 3}}),
       ImageError::kTruncated},
  };
}

class TgaRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(TgaRefuses, WithTheRightError) {
  const BadCase& c = GetParam();
  EXPECT_EQ(DecodeTga(c.file, c.limits).error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Malformed, TgaRefuses, ::testing::ValuesIn(BadCases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace lumadex::imaging
