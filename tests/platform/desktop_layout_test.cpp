// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_layout.h"

#include <gtest/gtest.h>

namespace lumadex::platform {
namespace {

// Colour the desktop must show wherever the untiled picture does not reach; tiled rows never
// expect it.
constexpr std::uint32_t kBack = 0x123456;

// A picture whose every pixel tells where it comes from: 0x00XXYY.
std::vector<std::uint32_t> coded(int w, int h) {
  std::vector<std::uint32_t> p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.push_back(static_cast<std::uint32_t>((x << 8) | y));
  return p;
}

struct LayoutRow {
  const char* name;
  int picW, picH, deskW, deskH;
  bool tiled;
  int originX, originY;
  // Where the picture's pixel (0,0) lands (for tiles: one of the tiles).
  int expectX, expectY;
};

class Layout : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(Layout, PlacesEveryPixel) {
  const LayoutRow& row = GetParam();
  auto pixels = coded(row.picW, row.picH);
  OwnedPicture desk = ComposeDesktop({pixels.data(), row.picW, row.picH, row.picW}, row.deskW, row.deskH,
                                     row.tiled, row.originX, row.originY, kBack);
  ASSERT_EQ(desk.width, row.deskW);
  ASSERT_EQ(desk.height, row.deskH);
  for (int y = 0; y < row.deskH; ++y) {
    for (int x = 0; x < row.deskW; ++x) {
      // Offset of this desktop pixel from where the picture's pixel (0,0) should land.
      int px = x - row.expectX, py = y - row.expectY;
      std::uint32_t want;
      if (row.tiled) {
        // Adding picW before the second % keeps negative offsets in range: px = -3 with picW 7
        // gives -3 % 7 = -3, then (-3 + 7) % 7 = 4.
        px = ((px % row.picW) + row.picW) % row.picW;
        py = ((py % row.picH) + row.picH) % row.picH;
        want = pixels[py * row.picW + px];
      } else if (px >= 0 && px < row.picW && py >= 0 && py < row.picH) {
        want = pixels[py * row.picW + px];
      } else {
        want = kBack;
      }
      ASSERT_EQ(desk.pixels[y * row.deskW + x], want) << "at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Layout,
    ::testing::Values(
        LayoutRow{"CentredAtOriginZero", 400, 300, 1024, 768, false, 0, 0, 312, 234},
        LayoutRow{"PlacedAtItsOrigin", 400, 300, 1024, 768, false, 10, 20, 10, 20},
        LayoutRow{"CentredAcrossOnlyWhereZero", 40, 30, 100, 80, false, 0, 7, 30, 7},
        LayoutRow{"PartlyOutsideIsClipped", 40, 30, 100, 80, false, 90, 70, 90, 70},
        LayoutRow{"BiggerThanDesktopCentredTowardZero", 105, 83, 100, 80, false, 0, 0, -2, -1},
        LayoutRow{"TiledFromTheCorner", 7, 5, 50, 40, true, 0, 0, 0, 0},
        LayoutRow{"TilesRunThroughTheOrigin", 100, 80, 300, 200, true, 30, 0, -70, 0},
        LayoutRow{"TilesWithNegativeOrigin", 7, 5, 50, 40, true, -3, -12, -3, -2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, NothingForAnEmptyPictureOrDesktop) {
  auto pixels = coded(2, 2);
  // Null pixels, or a desktop of zero width, give an empty result even when tiled.
  EXPECT_TRUE(ComposeDesktop({nullptr, 2, 2, 2}, 10, 10, false, 0, 0, 0).pixels.empty());
  EXPECT_TRUE(ComposeDesktop({pixels.data(), 2, 2, 2}, 0, 10, true, 0, 0, 0).pixels.empty());
}

}  // namespace
}  // namespace lumadex::platform
