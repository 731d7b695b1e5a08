// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/placement.h"

#include <gtest/gtest.h>

namespace lumadex::saver {
namespace {

struct TileRow {
  const char* name;
  Int16 x, y, tileW, tileH, areaW, areaH;
  Int16 originX, originY, columns, rows;
};

void PrintTo(const TileRow& r, std::ostream* os) { *os << r.name; }

class Tiling : public ::testing::TestWithParam<TileRow> {};

TEST_P(Tiling, OriginAndCounts) {
  const TileRow& r = GetParam();
  const TileLayout t = tileLayout(r.x, r.y, r.tileW, r.tileH, r.areaW, r.areaH);
  EXPECT_EQ(t.originX, r.originX);
  EXPECT_EQ(t.originY, r.originY);
  EXPECT_EQ(t.columns, r.columns);
  EXPECT_EQ(t.rows, r.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Tiling,
    ::testing::Values(
        // (100, 50) moves back to (-200, -150); 3 rows cover 480 but shifted
        // reach only 450, so 4; 3 columns shifted still reach 700.
        TileRow{"MovedOriginAddsARow", 100, 50, 300, 200, 640, 480, -200, -150, 3, 4},
        // At origin 0 the second additions never apply.
        TileRow{"SmallPictureOnXga", 0, 0, 100, 80, 1024, 768, 0, 0, 11, 10},
        TileRow{"OriginThirtyStartsAtMinusSeventy", 30, 0, 100, 80, 1024, 768, -70, 0, 11, 10},
        TileRow{"OriginAWholeTileMovesToZero", 100, 160, 100, 80, 1024, 768, 0, 0, 11, 10},
        TileRow{"ExactFitNeedsNoExtra", 0, 0, 128, 96, 1024, 768, 0, 0, 8, 8},
        TileRow{"ExactFitShiftedNeedsOne", 1, 95, 128, 96, 1024, 768, -127, -1, 9, 9},
        // A negative origin stays; four tiles of 300 from -1000 reach 200.
        TileRow{"FarNegativeOriginStays", -1000, -5, 300, 200, 640, 480, -1000, -5, 4, 3},
        TileRow{"PictureLargerThanArea", 0, 0, 2000, 1000, 640, 480, 0, 0, 1, 1},
        TileRow{"LargestOrigin", 32000, 32000, 7, 3, 640, 480, -4, -1, 92, 161},
        TileRow{"NoWidthGivesNoTiles", 30, 20, 0, 80, 1024, 768, 30, 20, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tiling, TilesLieRowByRowFromTheOrigin) {
  const TileLayout t = tileLayout(30, 0, 100, 80, 1024, 768);
  EXPECT_EQ(t.tile(1, 1), (qvo::Rect{-70, 0, 100, 80}));
  EXPECT_EQ(t.tile(2, 3), (qvo::Rect{130, 80, 100, 80}));
  // The last tile still reaches the area's right and bottom edges.
  const qvo::Rect last = t.tile(t.rows, t.columns);
  EXPECT_GE(last.right(), 1024);
  EXPECT_GE(last.bottom(), 768);
}

TEST(Placement, ZeroCentresOtherOriginsStay) {
  struct Row { Int16 x, y, w, h, aw, ah; Origin want; };
  for (Row r : {Row{0, 0, 400, 300, 1024, 768, {312, 234}},
                {10, 20, 400, 300, 1024, 768, {10, 20}},
                {0, 20, 401, 300, 1024, 768, {311, 20}},
                {-5, 0, 400, 301, 1024, 768, {-5, 233}},
                // Larger than the area: cut on both sides, truncated toward zero.
                {0, 0, 1000, 800, 640, 480, {-180, -160}},
                {0, 0, 641, 481, 640, 480, {0, 0}},
                {0, 0, 643, 483, 640, 480, {-1, -1}},
                // A tiled canvas is the area's size: origin 0 stays at the corner.
                {0, 0, 1024, 768, 1024, 768, {0, 0}},
                {-70, 0, 1024, 768, 1024, 768, {-70, 0}}}) {
    EXPECT_EQ(placeOnArea(r.x, r.y, r.w, r.h, r.aw, r.ah), r.want)
        << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

}  // namespace
}  // namespace lumadex::saver
