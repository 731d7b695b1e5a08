// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "imaging/colors.h"
#include "imaging/colour_pictures.h"
#include "imaging/resample_passes.h"

namespace lumadex::imaging {
namespace {

using testing::MakePicture;

struct SizeCase {
  const char* name;
  int w, h, newW, newH;
};

class ResizeConstant : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResizeConstant, StaysConstant) {
  const SizeCase& c = GetParam();
  const Rgb colour{201, 7, 99};
  const Image out = Resize(testing::Constant(c.w, c.h, colour), c.newW, c.newH);
  ASSERT_EQ(out.width, c.newW);
  ASSERT_EQ(out.height, c.newH);
  for (int y = 0; y < c.newH; ++y) {
    for (int x = 0; x < c.newW; ++x) ASSERT_EQ(out.at(x, y), colour) << x << "," << y;
  }
  // The last byte of the last row, the fourth of the last pixel, must be 0xff; the index 4 * newW
  // - 1 relies on four bytes per pixel, and `at` compares only the three colours.
  EXPECT_EQ(out.row(c.newH - 1)[4 * c.newW - 1], 0xff);
}

// Shrinking, growing, one axis each way, single rows and columns, and
// shrinks steep enough to need the wide weights.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeConstant,
    ::testing::Values(SizeCase{"Half", 8, 6, 4, 3}, SizeCase{"OddShrink", 97, 61, 30, 20},
                      SizeCase{"Grow", 5, 4, 17, 13}, SizeCase{"OnePixelUp", 1, 1, 7, 5},
                      SizeCase{"ShrinkAcrossGrowDown", 40, 3, 7, 11},
                      SizeCase{"GrowAcrossShrinkDown", 3, 40, 11, 7},
                      SizeCase{"RowsOnly", 7, 3, 7, 9}, SizeCase{"ColumnsOnly", 13, 5, 4, 5},
                      SizeCase{"ToOnePixel", 9, 9, 1, 1}, SizeCase{"SteepAcross", 600, 2, 2, 3},
                      SizeCase{"SteepDown", 2, 600, 3, 2}),
    [](const auto& i) { return i.param.name; });

TEST(Resize, HalvingACheckerboardGivesTheMeanGrey) {
  using namespace testing;
  // The two colours alternate, so each 2x2 source block holds two of each and every halved pixel
  // is their mean, expected within 0.5 of 127.5 and equal in all three channels.
  const Image board = MakePicture(16, 10, [](int x, int y) { return (x + y) % 2 ? W : K; });
  const Image out = Resize(board, 8, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 8; ++x) {
      const Rgb c = out.at(x, y);
      EXPECT_NEAR(c.r, 127.5, 0.5);
      EXPECT_EQ(c.r, c.g);
      EXPECT_EQ(c.g, c.b);
    }
  }
}

// Area averaging keeps the mean, with the narrow weights and with the wide
// ones of a steep shrink.
TEST(Resize, ShrinkingKeepsTheMean) {
  // The 600 to 2 case shrinks 300 to 1 across, steep enough for the wide weights; 97 to 30 uses
  // the narrow ones.
  for (auto [w, h, nw, nh] : {std::tuple{97, 61, 30, 20}, {600, 20, 2, 3}}) {
    const Image src = testing::PhotoLike(w, h);
    const Image out = Resize(src, nw, nh);
    for (int c = 0; c < 3; ++c) {
      // The 0.6 tolerance per channel leaves room for the rounding of each output pixel.
      EXPECT_NEAR(testing::MeanOf(out, c), testing::MeanOf(src, c), 0.6) << w << " to " << nw;
    }
  }
}

TEST(Resize, GrowingKeepsTheCorners) {
  const Image src = testing::PhotoLike(5, 4, 7);
  // Each target size, 6 by 5 included, grows both axes, so the four corner pixels must come
  // through unchanged.
  for (auto [w, h] : {std::pair{17, 13}, {40, 9}, {6, 5}}) {
    const Image out = Resize(src, w, h);
    EXPECT_EQ(out.at(0, 0), src.at(0, 0));
    EXPECT_EQ(out.at(w - 1, 0), src.at(4, 0));
    EXPECT_EQ(out.at(0, h - 1), src.at(0, 3));
    EXPECT_EQ(out.at(w - 1, h - 1), src.at(4, 3));
  }
}

TEST(Resize, PalettePicturesBecomeDirectColour) {
  Image src = testing::Constant(4, 4, testing::R);
  // Marking the picture as 8-bit with a one-entry palette checks that resizing to a new size gives
  // 24-bit direct colour without a palette.
  src.colorDepth = 8;
  src.palette = {testing::R};
  const Image out = Resize(src, 2, 2);
  EXPECT_EQ(out.colorDepth, 24);
  EXPECT_TRUE(out.palette.empty());
  EXPECT_EQ(Resize(src, 4, 4).colorDepth, 8);  // same size: unchanged
}

TEST(Resize, RefusesSizesOutOfRange) {
  const Image src = testing::Constant(4, 4, testing::R);
  // A zero side, a side of 32768, or an empty source each give an empty picture, while 32767 is
  // still accepted.
  EXPECT_EQ(Resize(src, 0, 4).width, 0);
  EXPECT_EQ(Resize(src, 4, 32768).width, 0);
  EXPECT_EQ(Resize(Image{}, 4, 4).width, 0);
  EXPECT_EQ(Resize(src, 32767, 1).width, 32767);
}

// The SSE2 loops must give the bytes of the plain loops for any weights,
// negative ones and odd tap counts included.
TEST(ResamplePasses, FastLoopsMatchPlainLoops) {
  // A fixed seed makes every failing case repeat.
  std::mt19937 rng(5);
  for (int taps : {1, 2, 3, 4, 6}) {
    resample::Kernel16 k;
    k.taps = taps;
    // With a shift of 14, weights are fixed point and 1 << 14 = 16384 stands for one.
    k.shift = 14;
    const int srcWidth = 37, outWidth = 23;
    for (int x = 0; x < outWidth; ++x) {
      // Starts run from 0 to srcWidth - taps, so each window of taps pixels stays inside the row;
      // with 6 taps that is 0 to 31.
      k.start.push_back(static_cast<int>(rng() % (srcWidth - taps + 1)));
      int sum = 0;
      for (int t = 0; t + 1 < taps; ++t) {
        // Weights run from -3000 to 8999, so negative weights occur.
        const int w = static_cast<int>(rng() % 12000) - 3000;
        k.weights.push_back(static_cast<std::int16_t>(w));
        sum += w;
      }
      // The last weight brings the sum to exactly 16384; with 2 taps and a first weight of 5000 it
      // is 11384.
      k.weights.push_back(static_cast<std::int16_t>((1 << 14) - sum));
    }
    // The buffer holds taps rows of srcWidth pixels. The pass across reads only the first row, and
    // the pass down reads every row as one tap.
    std::vector<std::uint8_t> src(static_cast<std::size_t>(srcWidth) * 4 * taps);
    for (auto& b : src) b = static_cast<std::uint8_t>(rng());

    std::vector<std::uint8_t> plain(outWidth * 4), fast(outWidth * 4);
    resample::HorizontalRowPlain(src.data(), k, plain.data());
    resample::FastColumns columns(k, srcWidth);
    // The fast columns are usable only with SSE2 and an even tap count, yet Row must give the
    // plain bytes either way.
    EXPECT_EQ(columns.usable(), resample::HaveFastPasses() && taps % 2 == 0);
    columns.Row(src.data(), fast.data());
    EXPECT_EQ(plain, fast) << taps << " taps across";

    std::vector<const std::uint8_t*> rows;
    for (int t = 0; t < taps; ++t) rows.push_back(src.data() + static_cast<std::size_t>(t) * srcWidth * 4);
    const std::size_t bytes = static_cast<std::size_t>(srcWidth) * 4;
    std::vector<std::uint8_t> vplain(bytes), vfast(bytes);
    // The weights of output column 0 serve as the vertical weights, applied over every byte of the
    // rows.
    resample::VerticalRowPlain(rows.data(), k.at(0), taps, 14, bytes, vplain.data());
    resample::VerticalRowFast(rows.data(), k.at(0), taps, 14, bytes, vfast.data());
    EXPECT_EQ(vplain, vfast) << taps << " taps down";
  }
}

}  // namespace
}  // namespace lumadex::imaging
