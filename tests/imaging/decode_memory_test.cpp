// SPDX-License-Identifier: GPL-3.0-or-later
//
// The memory budget of the formats whose libraries decode only whole
// frames at full size (JPEG XL, AVIF, HEIF): a picture whose decode would
// go beyond it is refused with the memory error before the library decodes
// a pixel; photographs are decoded whatever the budget. The peaks
// themselves are measured by bench/decode-peak.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "imaging/avif.h"
#include "imaging/decode_by_content.h"
#include "imaging/heif.h"
#include "imaging/jxl.h"
#include "imaging/modern_builders.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders

// The limits the saver decodes under on a 1920 x 1080 screen: four screen
// buffers, photographs of up to 24 megapixels always.
Limits ScreenLimits() {
  Limits l;
  l.maxDecodeBytes = 4ull * 1920 * 1080 * 4;
  l.alwaysDecodedPixels = 24ull << 20;
  return l;
}

struct BudgetRow {
  const char* name;
  int width, height;
  std::uint64_t bytesPerPixel;
  ImageError expected;
};

class DecodeMemory : public ::testing::TestWithParam<BudgetRow> {};

TEST_P(DecodeMemory, ChecksThePeakAgainstTheBudget) {
  const BudgetRow& r = GetParam();
  EXPECT_EQ(CheckDecodeMemory(r.width, r.height, r.bytesPerPixel, ScreenLimits()), r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DecodeMemory,
    ::testing::Values(BudgetRow{"ScreenSized", 1920, 1080, 16, ImageError::kNone},
                      BudgetRow{"Photo24Megapixels", 6048, 4024, 20, ImageError::kNone},
                      BudgetRow{"PhotoAtTheExemption", 1 << 12, 6 << 10, 20, ImageError::kNone},
                      BudgetRow{"OverTheExemptionWithinTheBudget", 1 << 12, (6 << 10) + 1, 1, ImageError::kNone},
                      BudgetRow{"OverTheExemptionAndTheBudget", 1 << 12, (6 << 10) + 1, 2, ImageError::kNoMemory},
                      BudgetRow{"Bomb8000", 8000, 8000, 7, ImageError::kNoMemory},
                      BudgetRow{"ProductOverflows", 32767, 32767, UINT64_MAX / 2, ImageError::kNoMemory}),
    [](const auto& info) { return std::string(info.param.name); });

struct Bomb {
  std::string name;
  friend void PrintTo(const Bomb& b, std::ostream* os) { *os << b.name; }
  Bytes file;
  DecodeResult (*decode)(std::span<const std::uint8_t>, const Limits&, const DecodeProgress&);
};

std::vector<Bomb> Bombs() {
  ModernFixture small;
  small.width = 64;
  small.height = 64;
  small.pixels = TestPattern(64, 64, 8, false, false);
  ModernFixture lossy = small;
  lossy.lossless = false;
  const Bytes jxl = MakeJxlUpsampled(8000, 8000, 8);
  return {
      {"Jxl", jxl, DecodeJxl},
      {"JxlByContent", jxl, DecodeByContent},
      {"Avif", WithIspe(MakeAvif(small), 8000, 8000), DecodeAvif},
      {"AvifLossy", WithIspe(MakeAvif(lossy), 8000, 8000), DecodeAvif},
      {"Heif", WithIspe(MakeHeif(lossy), 8000, 8000), DecodeHeif},
  };
}

class DecodeBomb : public ::testing::TestWithParam<Bomb> {};

// 8000 x 8000 in a few kilobytes: at least 7 bytes a pixel through any of
// these libraries, far beyond four 1920 x 1080 screens and beyond the
// exemption of photographs.
TEST_P(DecodeBomb, IsRefusedWithTheMemoryErrorBeforeDecoding) {
  const Bomb& b = GetParam();
  ASSERT_LT(b.file.size(), 64u * 1024);
  InfoResult info = ReadInfoByContent(b.file, ScreenLimits());
  ASSERT_TRUE(info) << info.errorNumber();
  EXPECT_EQ(info->width, 8000);  // the header is still read: the size is known
  EXPECT_EQ(info->height, 8000);
  const auto start = std::chrono::steady_clock::now();
  DecodeResult r = b.decode(b.file, ScreenLimits(), DecodeProgress{});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.error(), ImageError::kNoMemory);
  // The refusal takes milliseconds; a decode of 64 megapixels takes seconds.
  EXPECT_LT(elapsed, std::chrono::milliseconds(500));
}

INSTANTIATE_TEST_SUITE_P(EightThousandSquare, DecodeBomb, ::testing::ValuesIn(Bombs()),
                         [](const auto& info) { return info.param.name; });

// Below the exemption a picture decodes whatever its peak, every pixel of
// it (libjxl writes into the picture itself).
TEST(DecodeMemoryJxl, AnUpsampledPhotoDecodesWholeUnderTheBudget) {
  const Bytes file = MakeJxlUpsampled(2000, 1500, 4);
  Limits tight = ScreenLimits();
  tight.maxDecodeBytes = 1;  // only the exemption lets it through
  DecodeResult r = DecodeJxl(file, tight, DecodeProgress{});
  ASSERT_TRUE(r) << r.errorNumber();
  ASSERT_EQ(r->width, 2000);
  ASSERT_EQ(r->height, 1500);
  for (int y : {0, 1, 749, 1499})
    for (int x : {0, 1, 999, 1999}) {
      const Rgb c = r->at(x, y);
      EXPECT_NEAR(c.r, 0x80, 3) << x << "," << y;
      EXPECT_NEAR(c.g, 0x80, 3) << x << "," << y;
      EXPECT_NEAR(c.b, 0x80, 3) << x << "," << y;
    }
  tight.alwaysDecodedPixels = 0;
  EXPECT_EQ(DecodeJxl(file, tight, DecodeProgress{}).error(), ImageError::kNoMemory);
}

// A stop asked while the rows are turned into the picture's layout breaks
// the decode off.
TEST(DecodeMemoryJxl, AStopDuringTheRowsBreaksTheDecodeOff) {
  const Bytes file = MakeJxlUpsampled(512, 512, 2);
  int calls = 0;
  DecodeProgress stop;
  stop.callbackLines = 25;
  stop.callback = [&](int) { return ++calls < 2; };
  EXPECT_EQ(DecodeJxl(file, Limits{}, stop).error(), ImageError::kBrokenOff);
  EXPECT_GE(calls, 2);
}

}  // namespace
}  // namespace lumadex::imaging
