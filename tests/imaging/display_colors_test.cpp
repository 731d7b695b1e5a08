// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/display_colors.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "imaging/colour_pictures.h"
#include "imaging/palettes.h"

namespace lumadex::imaging {
namespace {

using testing::ColorsOf;

struct NeedCase {
  const char* name;
  Int16 display;
  int picture;
  bool reduce;
};

class NeedsReduction : public ::testing::TestWithParam<NeedCase> {};

// Each row gives the display's bit depth, the picture's colour depth and the expected answer. A
// reduction is expected only where the display has 8 bits or fewer and the picture is deeper; a
// 24-bit display takes a 32-bit picture as it is.
TEST_P(NeedsReduction, ByDepths) {
  EXPECT_EQ(NeedsDisplayReduction(GetParam().display, GetParam().picture), GetParam().reduce);
}

INSTANTIATE_TEST_SUITE_P(Table, NeedsReduction,
                         ::testing::Values(NeedCase{"TrueColourDisplay", 24, 32, false},
                                           NeedCase{"EightBitPhoto", 8, 24, true},
                                           NeedCase{"EightBitGif", 8, 8, false},
                                           NeedCase{"FourBitGif", 4, 8, true},
                                           NeedCase{"FourBitIcon", 4, 4, false},
                                           NeedCase{"MonochromeDisplay", 1, 4, true}),
                         [](const auto& i) { return i.param.name; });

// Below eight bits the count is 2 to the power of the depth (1 gives 2, 3 gives 8, 4 gives 16). At
// eight bits it is 256 minus the 20 static colours, which gives 236.
TEST(DisplayColorCount, LeavesTwentyForTheStaticColours) {
  EXPECT_EQ(DisplayColorCount(1), 2);
  EXPECT_EQ(DisplayColorCount(3), 8);
  EXPECT_EQ(DisplayColorCount(4), 16);
  EXPECT_EQ(DisplayColorCount(8), 236);
}

// The 256-entry palette puts system colours 0 to 9 at indices 0 to 9 and system colours 10 to 19
// at indices 246 to 255. That leaves the 236 entries from 10 to 245 for the picture. With no
// progress given, the result is not redone plain.
TEST(ReduceToDisplayColors, EightBitDisplayGets236ColoursAndTheStaticOnes) {
  const Image photo = testing::PhotoLike(64, 48);
  const DisplayReduction r = ReduceToDisplayColors(photo, 8);
  const Image& out = r.picture;
  EXPECT_EQ(out.colorDepth, 8);
  ASSERT_EQ(out.palette.size(), 256u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(out.palette[i], SystemColors()[i]);
    EXPECT_EQ(out.palette[246 + i], SystemColors()[10 + i]);
  }
  EXPECT_LE(ColorsOf(out).size(), 236u);
  EXPECT_FALSE(r.redonePlain);
}

TEST(ReduceToDisplayColors, FourBitDisplayGetsTheStandardSixteen) {
  const DisplayReduction r = ReduceToDisplayColors(testing::PhotoLike(64, 48), 4);
  EXPECT_EQ(r.picture.colorDepth, 4);
  // ColorsOf yields integer triples, so each one is narrowed to an Rgb before it is looked up
  // among the sixteen standard colours.
  for (const auto& [red, green, blue] : ColorsOf(r.picture)) {
    const Rgb c{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                static_cast<std::uint8_t>(blue)};
    EXPECT_NE(std::find(SixteenColors().begin(), SixteenColors().end(), c), SixteenColors().end());
  }
}

// A picture whose depth already fits the display comes back with the same pixel bytes. The first
// picture is an 8-bit picture on an 8-bit display; the second is a photo at PhotoLike's own depth
// on a 24-bit display.
TEST(ReduceToDisplayColors, PicturesThatFitAreLeftAlone) {
  Image gif = testing::PhotoLike(16, 8);
  gif.colorDepth = 8;
  EXPECT_EQ(ReduceToDisplayColors(gif, 8).picture.pixels, gif.pixels);
  const Image photo = testing::PhotoLike(16, 8);
  EXPECT_EQ(ReduceToDisplayColors(photo, 24).picture.pixels, photo.pixels);
}

TEST(ReduceToDisplayColors, AStoppedCallbackReductionIsRedonePlain) {
  // A callback that returns false at its first call, with a call due every row, stops the callback
  // reduction at once.
  DecodeProgress stop{[](int) { return false; }, 1};
  const DisplayReduction r = ReduceToDisplayColors(testing::PhotoLike(64, 48), 4, stop);
  // The stopped reduction is redone plain, and its result still keeps within 4 bits and 16
  // colours.
  EXPECT_TRUE(r.redonePlain);
  EXPECT_LE(r.picture.colorDepth, 4);
  EXPECT_LE(ColorsOf(r.picture).size(), 16u);
}

TEST(ReduceToDisplayColors, ACompletedCallbackReductionMatchesPlain) {
  int rows = 0;
  // With a call due every row, a 48-row picture gives exactly 48 calls.
  DecodeProgress count{[&](int) { ++rows; return true; }, 1};
  const Image photo = testing::PhotoLike(64, 48);
  const DisplayReduction withCallback = ReduceToDisplayColors(photo, 8, count);
  EXPECT_EQ(rows, 48);
  EXPECT_FALSE(withCallback.redonePlain);
  // A reduction that runs to its end with a callback gives the same pixels as one without.
  EXPECT_EQ(withCallback.picture.pixels, ReduceToDisplayColors(photo, 8).picture.pixels);
}

}  // namespace
}  // namespace lumadex::imaging
