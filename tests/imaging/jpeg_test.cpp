// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>
#include <string>

#include "imaging/lib_builders.h"
#include "imaging/lib_cases.h"
#include "imaging/lib_test_support.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

// Solid blocks written at quality 100 without chroma subsampling come back
// within a few levels.
constexpr int kTolerance = 6;

class JpegDecodes : public ::testing::TestWithParam<GoodCase> {};

TEST_P(JpegDecodes, PixelForPixelWithinTolerance) {
  const GoodCase& c = GetParam();
  EXPECT_TRUE(ProbeJpeg(c.file));
  auto img = DecodeJpeg(c.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, c.width);
  EXPECT_EQ(img->height, c.height);
  EXPECT_EQ(img->colorDepth, c.depth);
  EXPECT_TRUE(PixelsNear(img.value(), c.pixels, kTolerance));
  auto info = ReadJpegInfo(c.file, Limits{});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->width, c.width);
  EXPECT_EQ(info->height, c.height);
  EXPECT_EQ(info->colorDepth, c.depth);
}

INSTANTIATE_TEST_SUITE_P(Variants, JpegDecodes, ::testing::ValuesIn(JpegGoodCases()),
                         [](const auto& i) { return i.param.name; });

TEST(Jpeg, GreyPicturesKeepAGreyRamp) {
  auto img = DecodeJpeg(MakeJpeg({.pixels = std::vector<Rgb>(256, W), .kind = JpegKind::kGrey}),
                        Limits{});
  ASSERT_TRUE(img.ok());
  ASSERT_EQ(img->palette.size(), 256u);
  EXPECT_EQ(img->palette[77], (Rgb{77, 77, 77}));
}

class JpegRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(JpegRefuses, WithTheRightError) {
  const BadCase& c = GetParam();
  EXPECT_EQ(DecodeJpeg(c.file, c.limits).error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Malformed, JpegRefuses, ::testing::ValuesIn(JpegBadCases()),
                         [](const auto& i) { return i.param.name; });

TEST(Jpeg, ProgressiveFilesWithAUsualScanCountDecode) {
  // The simple progression has ten scans; the test table's 253-scan file
  // (TooManyScans) is refused.
  auto img = DecodeJpeg(MakeJpeg({.pixels = Blocks(2, {R, G, B, W}), .progressive = true}), Limits{});
  EXPECT_TRUE(img.ok());
}

// A progressive file is read scan by scan before its first row comes out;
// the callbacks go on meanwhile (with no rows done yet), so a long read can
// be broken off.
TEST(Jpeg, AProgressiveFileCallsBackWhileItsScansAreRead) {
  const Bytes file = MakeJpeg({.width = 16, .height = 320, .pixels = std::vector<Rgb>(16 * 320, R),
                               .progressive = true});
  std::vector<int> calls;
  DecodeProgress every{[&](int rows) { calls.push_back(rows); return true; }, 10};
  ASSERT_TRUE(DecodeJpeg(file, Limits{}, every).ok());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), 0);
  EXPECT_EQ(calls.back(), 320);
  const auto firstRow = std::find_if(calls.begin(), calls.end(), [](int r) { return r > 0; });
  EXPECT_GT(firstRow - calls.begin(), 5) << "the ten scans of 20 block rows each were not reported";

  int stops = 0;
  DecodeProgress stop{[&](int rows) { ++stops; EXPECT_EQ(rows, 0); return false; }, 10};
  EXPECT_EQ(DecodeJpeg(file, Limits{}, stop).error(), ImageError::kBrokenOff);
  EXPECT_EQ(stops, 1);

  // A file of one scan reads as it goes: rows only.
  calls.clear();
  ASSERT_TRUE(DecodeJpeg(MakeJpeg({.width = 16, .height = 320, .pixels = std::vector<Rgb>(16 * 320, R)}),
                         Limits{}, every).ok());
  EXPECT_EQ(calls.front(), 10);
  EXPECT_EQ(calls.size(), 32u);
}

// A copy with a stray byte before each of the first `count` header
// segments after the start of image; the codec warns once for each.
Bytes WithStrayBytes(const Bytes& jpeg, int count) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t at = 2;
  for (int i = 0; at + 4 <= jpeg.size(); ++i) {
    const bool scan = jpeg[at + 1] == 0xda;
    if (i < count) out.push_back(0x00);
    const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
    at += 2 + length;
    if (scan) break;
  }
  out.insert(out.end(), jpeg.begin() + at, jpeg.end());
  return out;
}

TEST(Jpeg, AFewWarningsArePassedOverButManyMeanCorrupt) {
  Bytes file = MakeJpeg({.pixels = Blocks(2, {R, G, B, W})});
  auto few = DecodeJpeg(WithStrayBytes(file, 3), Limits{});
  ASSERT_TRUE(few.ok()) << few.errorNumber();
  EXPECT_TRUE(PixelsNear(few.value(), Blocks(2, {R, G, B, W}), kTolerance));
  EXPECT_EQ(DecodeJpeg(WithStrayBytes(file, 20), Limits{}).error(), ImageError::kCorrupt);
}

TEST(Jpeg, AMissingEndMarkerDoesNotSpoilACompletePicture) {
  Bytes file = MakeJpeg({.pixels = Blocks(2, {R, G, B, W})});
  auto img = DecodeJpeg(Cut(file, 2), Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_TRUE(PixelsNear(img.value(), Blocks(2, {R, G, B, W}), kTolerance));
}

// ---- scaled decoding ----

struct ScaleCase {
  std::string name;
  friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
  int fileWidth, fileHeight;
  JpegTarget target;
  int eighths;
};

class JpegScaleChoice : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(JpegScaleChoice, IsTheSmallestNotBelowTheTarget) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(JpegEighthsFor(c.fileWidth, c.fileHeight, c.target), c.eighths);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, JpegScaleChoice,
    ::testing::Values(ScaleCase{"EighthExactly", 640, 480, {80, 60}, 1},
                      ScaleCase{"OnePixelMoreNeedsTwoEighths", 640, 480, {81, 60}, 2},
                      ScaleCase{"HalfExactly", 640, 480, {320, 240}, 4},
                      ScaleCase{"HeightDecides", 640, 480, {100, 300}, 5},
                      ScaleCase{"SidesRoundUp", 65, 9, {9, 2}, 1},
                      ScaleCase{"LargerThanFileIsFullSize", 640, 480, {1000, 10}, 8}),
    [](const auto& i) { return i.param.name; });

struct ScaledDecode {
  std::string name;
  friend void PrintTo(const ScaledDecode& c, std::ostream* os) { *os << c.name; }
  int orientation;
  JpegTarget target;
  JpegScale scale;  // used when target.width is 0
  int width, height;
};

class JpegScaledDecode : public ::testing::TestWithParam<ScaledDecode> {};

TEST_P(JpegScaledDecode, GivesTheScaledSizeAndTheColours) {
  const ScaledDecode& c = GetParam();
  // 64 x 48 stored: four quadrants of whole 8 x 8 blocks, so that every
  // scale keeps the corner colours.
  std::vector<Rgb> px;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) px.push_back(y < 24 ? (x < 32 ? R : G) : (x < 32 ? B : W));
  Bytes file = MakeJpeg({.width = 64, .height = 48, .pixels = px,
                         .app1 = c.orientation == 1 ? Bytes{} : ExifApp1(c.orientation)});
  auto img = c.target.width ? DecodeJpegScaled(file, Limits{}, c.target)
                            : DecodeJpegScaled(file, Limits{}, c.scale);
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  EXPECT_EQ(img->width, c.width);
  EXPECT_EQ(img->height, c.height);
  if (c.orientation == 1) {
    Image& i = img.value();
    auto near = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 12; };
    EXPECT_TRUE(near(i.at(0, 0), R));
    EXPECT_TRUE(near(i.at(i.width - 1, 0), G));
    EXPECT_TRUE(near(i.at(0, i.height - 1), B));
    EXPECT_TRUE(near(i.at(i.width - 1, i.height - 1), W));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, JpegScaledDecode,
    ::testing::Values(ScaledDecode{"Half", 1, {0, 0}, {1, 2}, 32, 24},
                      ScaledDecode{"Quarter", 1, {0, 0}, {1, 4}, 16, 12},
                      ScaledDecode{"Eighth", 1, {0, 0}, {1, 8}, 8, 6},
                      ScaledDecode{"ThreeEighths", 1, {0, 0}, {3, 8}, 24, 18},
                      ScaledDecode{"OneThirdRoundsUpToThreeEighths", 1, {0, 0}, {1, 3}, 24, 18},
                      ScaledDecode{"MoreThanOneIsFullSize", 1, {0, 0}, {2, 1}, 64, 48},
                      ScaledDecode{"TargetPicksQuarter", 1, {16, 12}, {}, 16, 12},
                      // 3/8 would do; 1/2 is decoded faster.
                      ScaledDecode{"TargetOneMorePicksHalf", 1, {17, 12}, {}, 32, 24},
                      ScaledDecode{"TargetAboveHalfPicksWhole", 1, {33, 25}, {}, 64, 48},
                      // Upright the picture is 48 x 64; the target is upright too.
                      ScaledDecode{"TargetIsUpright", 6, {12, 16}, {}, 12, 16},
                      // A picture held whole to be turned keeps the smallest scale.
                      ScaledDecode{"TurnedKeepsThreeEighths", 6, {13, 17}, {}, 18, 24}),
    [](const auto& i) { return i.param.name; });

TEST(JpegScaled, FastScalesAreTheEighthQuarterHalfAndWhole) {
  const int fast[9] = {1, 1, 2, 4, 4, 8, 8, 8, 8};
  for (int m = 0; m <= 8; ++m) EXPECT_EQ(FastEighthsFrom(m), fast[m]) << m;
}

TEST(JpegScaled, IsWorthItFromHalfTheSizeDown) {
  EXPECT_TRUE(WorthDecodingScaled(640, 480, {320, 240}));
  EXPECT_TRUE(WorthDecodingScaled(640, 480, {100, 50}));
  EXPECT_FALSE(WorthDecodingScaled(640, 480, {321, 240}));
  EXPECT_FALSE(WorthDecodingScaled(640, 480, {320, 241}));
  EXPECT_FALSE(WorthDecodingScaled(640, 480, {0, 0}));
}

TEST(JpegScaled, ABadScaleIsRefused) {
  Bytes file = MakeJpeg({.pixels = Blocks(2, {R, G, B, W})});
  EXPECT_EQ(DecodeJpegScaled(file, Limits{}, JpegScale{0, 1}).error(), ImageError::kBadSize);
}

// An Ultra HDR photo, as phones write them: the base picture with an MPF
// index (APP2) naming a second picture, and that gain map, a smaller grey
// JPEG, appended after the base picture's end marker. The base picture is
// what shows, in its own size and colours; the gain map is never read.
Bytes Mpf(std::uint32_t baseSize, std::uint32_t gainSize) {
  // "MPF\0", then a little-endian TIFF header, one IFD of three entries
  // (version, number of pictures, the picture list) and the list itself.
  Bytes s{'M', 'P', 'F', 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
  auto u16 = [&](std::uint16_t v) { s.push_back(v & 0xff), s.push_back(v >> 8); };
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back((v >> (8 * i)) & 0xff); };
  u16(0xb000), u16(7), u32(4), s.insert(s.end(), {'0', '1', '0', '0'});
  u16(0xb001), u16(4), u32(1), u32(2);
  u16(0xb002), u16(7), u32(32), u32(50);
  u32(0);  // no next IFD
  u32(0x030000), u32(baseSize), u32(0), u16(0), u16(0);  // the primary picture
  u32(0), u32(gainSize), u32(baseSize), u16(0), u16(0);  // the gain map, after it
  return s;
}

TEST(Jpeg, AnUltraHdrPhotoShowsItsBasePicture) {
  JpegFixture base;
  base.width = 24;
  base.height = 16;
  base.pixels.assign(24 * 16, Rgb{200, 30, 40});
  JpegFixture gain;
  gain.width = 6;
  gain.height = 4;
  gain.kind = JpegKind::kGrey;
  gain.pixels.assign(6 * 4, Rgb{90, 90, 90});
  const Bytes baseFile = MakeJpeg(base), gainFile = MakeJpeg(gain);
  const Bytes mpf = Mpf(0, 0);
  const std::uint32_t baseSize = static_cast<std::uint32_t>(baseFile.size() + 4 + mpf.size());
  const Bytes index = Mpf(baseSize, static_cast<std::uint32_t>(gainFile.size()));
  Bytes file{0xff, 0xd8, 0xff, 0xe2, static_cast<std::uint8_t>((index.size() + 2) >> 8),
             static_cast<std::uint8_t>(index.size() + 2)};
  file.insert(file.end(), index.begin(), index.end());
  file.insert(file.end(), baseFile.begin() + 2, baseFile.end());
  ASSERT_EQ(file.size(), baseSize);
  file.insert(file.end(), gainFile.begin(), gainFile.end());

  auto info = ReadJpegInfo(file, Limits{});
  ASSERT_TRUE(info.ok()) << info.errorNumber();
  EXPECT_EQ(info->width, 24);
  EXPECT_EQ(info->height, 16);
  auto img = DecodeJpeg(file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  ASSERT_EQ(img->width, 24);
  ASSERT_EQ(img->height, 16);
  EXPECT_TRUE(PixelsNear(img.value(), std::vector<Rgb>(24 * 16, Rgb{200, 30, 40}), kTolerance));
}

}  // namespace
}  // namespace lumadex::imaging
