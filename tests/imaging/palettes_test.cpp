// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/palettes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "imaging/colors.h"
#include "imaging/colour_pictures.h"

namespace lumadex::imaging {
namespace {

// The name becomes the gtest name of the instance.
struct EntryCase {
  const char* name;
  int index;
  Rgb color;
};

class CommonPaletteEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CommonPaletteEntry, Holds) {
  // Checks a single index of the 256-entry common table.
  EXPECT_EQ(CommonPaletteColors()[GetParam().index], GetParam().color);
}

// 10: the cube's first colour after black; 14: the cube skips (0, 0, 255);
// 190: magenta stays in the cube; 191: (255, 40, 255) is left out; 217: the
// cube's last colour before white.
INSTANTIATE_TEST_SUITE_P(
    Table, CommonPaletteEntry,
    ::testing::Values(EntryCase{"StaticBlack", 0, {0, 0, 0}}, EntryCase{"StaticSky", 9, {166, 202, 240}},
                      EntryCase{"CubeFirst", 10, {0, 0, 40}}, EntryCase{"CubeBlue197", 13, {0, 0, 197}},
                      EntryCase{"CubeAfterBlueSkipped", 14, {0, 40, 0}},
                      EntryCase{"CubeMagenta", 190, {255, 0, 255}},
                      EntryCase{"CubeAfterMagentaGap", 191, {255, 40, 0}},
                      EntryCase{"CubeLast", 217, {255, 255, 197}}, EntryCase{"FirstGrey", 218, {17, 17, 17}},
                      EntryCase{"LastGrey", 231, {238, 238, 238}}, EntryCase{"FirstDarkTone", 232, {24, 0, 8}},
                      EntryCase{"LastDarkTone", 245, {16, 49, 57}}, EntryCase{"StaticCream", 246, {255, 251, 240}},
                      EntryCase{"StaticWhite", 255, {255, 255, 255}}),
    [](const auto& i) { return i.param.name; });

// Indices 10..217 hold 208 entries, and a set of size 208 shows that all are distinct. None of the
// eight listed colours may appear among them, (0, 0, 255) and (255, 40, 255) included.
TEST(CommonPalette, CubeHoldsDistinctColoursWithoutTheLeftOutOnes) {
  const auto& p = CommonPaletteColors();
  std::set<std::tuple<int, int, int>> cube;
  for (int i = 10; i <= 217; ++i) cube.emplace(p[i].r, p[i].g, p[i].b);
  EXPECT_EQ(cube.size(), 208u);
  for (auto [r, g, b] : {std::tuple{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0},
                         {255, 40, 255}, {255, 255, 0}, {255, 255, 255}}) {
    EXPECT_EQ(cube.count({r, g, b}), 0u) << r << "," << g << "," << b;
  }
}

// The holder carries only the table: width 0, so it has no pixels, and a colour depth of 8.
TEST(CommonPalette, HolderCarriesTheColours) {
  const Image holder = BuildCommonPalette();
  ASSERT_EQ(holder.palette.size(), 256u);
  EXPECT_TRUE(std::equal(holder.palette.begin(), holder.palette.end(), CommonPaletteColors().begin()));
  EXPECT_EQ(holder.width, 0);
  EXPECT_EQ(holder.colorDepth, 8);
}

// Spot checks of the 16-entry table at indices 0, 7, 8, 12 and 15, with a depth of 4.
TEST(SixteenColorPalette, StandardOrder) {
  const Image holder = BuildSixteenColorPalette();
  ASSERT_EQ(holder.palette.size(), 16u);
  EXPECT_EQ(holder.palette[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(holder.palette[7], (Rgb{128, 128, 128}));
  EXPECT_EQ(holder.palette[8], (Rgb{192, 192, 192}));
  EXPECT_EQ(holder.palette[12], (Rgb{0, 0, 255}));
  EXPECT_EQ(holder.palette[15], (Rgb{255, 255, 255}));
  EXPECT_EQ(holder.colorDepth, 4);
}

TEST(AddSystemColors, FramesTheOwnColoursWithTheStaticOnes) {
  using namespace testing;
  Image img = MakePicture(3, 1, [](int x, int) { return x == 0 ? R : (x == 1 ? Rgb{1, 2, 3} : W); });
  img.palette = {R, Rgb{1, 2, 3}, W};
  img.colorDepth = 2;
  const Image out = AddSystemColors(img);
  ASSERT_EQ(out.palette.size(), 256u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(out.palette[i], SystemColors()[i]);
    EXPECT_EQ(out.palette[246 + i], SystemColors()[10 + i]);
  }
  EXPECT_EQ(out.palette[10], R);
  EXPECT_EQ(out.palette[11], (Rgb{1, 2, 3}));
  EXPECT_EQ(out.palette[12], W);
  EXPECT_EQ(out.pixels, img.pixels);
  EXPECT_EQ(out.colorDepth, 8);
}

// A table already 256 long stays at 256. An empty table stays empty: no system colours are added
// to it.
TEST(AddSystemColors, LeavesFullPalettesAlone) {
  Image img = testing::Constant(1, 1, testing::K);
  img.palette.assign(256, testing::K);
  EXPECT_EQ(AddSystemColors(img).palette.size(), 256u);
  img.palette.clear();
  EXPECT_TRUE(AddSystemColors(img).palette.empty());
}

}  // namespace
}  // namespace lumadex::imaging
