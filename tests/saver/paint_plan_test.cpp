// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/paint_plan.h"

#include <gtest/gtest.h>

#include <set>

#include "imaging/palettes.h"

namespace lumadex::saver {
namespace {

// Four bytes a pixel, red rising 7 a column and green 5 a row, both wrapping at 256. Below 256
// columns or rows every column and row has its own colour, so a shifted tile shows up as a
// different pixel.
imaging::Image gradient(int w, int h) {
  imaging::Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.pixels.insert(img.pixels.end(), {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5), 90, 255});
  return img;
}

struct PlanTest : ::testing::Test {
  queue::QueueEntry entry;
  queue::QueueHeader header;
  settings::SettingsValues s;
  // Always 0.0, so the plans come out the same on each run.
  UnitRandom first = [] { return 0.0f; };
  // One effect in the list, number 8 in slot 1, and a pure green background. Target 1 is the one
  // that keeps the sound, as the last test shows.
  PlanTest() {
    s.effectCount = 1;
    s.effectList[1] = 8;
    s.paintTarget = 1;
    s.backgroundColor = 0x00FF00;
  }
};

TEST_F(PlanTest, CentresAndPassesTheCallTable) {
  PaintPlan p = PlanPaint(gradient(400, 300), entry, header, s, 1024, 768, first, 7);
  EXPECT_EQ(p.effect, 8);
  // Origin (0, 0) centres: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234. Any other origin from
  // the entry is used as it stands.
  EXPECT_EQ(p.args.x, 312);
  EXPECT_EQ(p.args.y, 234);
  EXPECT_EQ(p.args.width, 400);
  EXPECT_EQ(p.args.areaWidth, 1024);
  EXPECT_EQ(p.args.background, 0x00FF00);
  entry.originX = 10;
  entry.originY = 20;
  p = PlanPaint(gradient(400, 300), entry, header, s, 1024, 768, first, 7);
  EXPECT_EQ(p.args.x, 10);
  EXPECT_EQ(p.args.y, 20);
}

TEST_F(PlanTest, TiledPictureBecomesAnAreaCanvas) {
  entry.tiled = -1;
  entry.originX = 30;
  PaintPlan p = PlanPaint(gradient(100, 80), entry, header, s, 1024, 768, first, 1);
  ASSERT_EQ(p.picture.width, 1024);
  ASSERT_EQ(p.picture.height, 768);
  // Tiles start at -70: column 70 of the canvas is the tile's first column.
  imaging::Image tile = gradient(100, 80);
  // A 100 wide tile with origin 30 starts at 30 - 100 = -70. So canvas column 0 shows tile column
  // 70, and canvas column 30 shows tile column 0.
  EXPECT_EQ(p.picture.at(0, 0), tile.at(70, 0));
  EXPECT_EQ(p.picture.at(30, 5), tile.at(0, 5));
}

TEST_F(PlanTest, CommonPaletteOnTwoHundredFiftySixColours) {
  s.useCommonPalette = -1;
  // The last argument is the display depth. At 8 with the common palette on (-1 is true), every
  // pixel must be a palette colour.
  PaintPlan p = PlanPaint(gradient(64, 48), entry, header, s, 320, 240, first, 1, 8);
  std::set<std::uint32_t> palette;
  // Packed as 0xRRGGBB, so one set lookup compares the whole colour.
  for (const auto& c : imaging::CommonPaletteColors()) palette.insert((c.r << 16) | (c.g << 8) | c.b);
  for (int y = 0; y < p.picture.height; ++y)
    for (int x = 0; x < p.picture.width; ++x) {
      auto c = p.picture.at(x, y);
      ASSERT_TRUE(palette.count((c.r << 16) | (c.g << 8) | c.b)) << x << "," << y;
    }
  // Without the choice, or on a true-colour display, the picture is as prepared.
  PaintPlan plain = PlanPaint(gradient(64, 48), entry, header, s, 320, 240, first, 1, 24);
  EXPECT_EQ(plain.picture.pixels, gradient(64, 48).pixels);
}

// A picture shown as it is goes to the plan as the same buffer, never a
// copy (it may be as large as the screen); one the plan must change (tiled,
// dithered) stays as it was, and the plans agree with those of a copy.
TEST_F(PlanTest, TakesThePreparedPictureOverWhenShownAsItIs) {
  struct Row {
    const char* name;
    Flag16 tiled;
    Int16 depth;
    bool takenOver;
  };
  // Tiling and a depth of 8 each make the plan change the picture. Only the plain row at 24 bits
  // is passed through unchanged.
  const Row rows[] = {{"plain", 0, 24, true}, {"tiled", -1, 24, false}, {"dithered", 0, 8, false}};
  s.useCommonPalette = -1;
  for (const Row& r : rows) {
    entry.tiled = r.tiled;
    // The cast picks the overload that takes a const reference; its plan is the reference for the
    // moved call.
    const PaintPlan copied = PlanPaint(static_cast<const imaging::Image&>(gradient(64, 48)), entry, header, s, 320,
                                       240, first, 1, r.depth);
    imaging::Image prepared = gradient(64, 48);
    // Kept to prove later that the plan holds this very buffer.
    const std::uint8_t* buffer = prepared.pixels.data();
    const PaintPlan p = PlanPaint(std::move(prepared), entry, header, s, 320, 240, first, 1, r.depth);
    EXPECT_EQ(p.picture.pixels, copied.picture.pixels) << r.name;
    EXPECT_EQ(p.args.x, copied.args.x) << r.name;
    EXPECT_EQ(p.args.width, copied.args.width) << r.name;
    EXPECT_EQ(p.picture.pixels.data() == buffer, r.takenOver) << r.name;
    // A buffer taken over leaves the source at width 0 with no pixels. Otherwise the source keeps
    // all its pixels.
    if (r.takenOver) {
      EXPECT_EQ(prepared.width, 0) << r.name;
      EXPECT_TRUE(prepared.pixels.empty()) << r.name;
    } else {
      EXPECT_EQ(prepared.pixels, gradient(64, 48).pixels) << r.name;
    }
  }
}

TEST_F(PlanTest, SoundOnlyInTheSaver) {
  s.defaultSoundFile = "/sounds/chime.wav";
  EXPECT_EQ(PlanPaint(gradient(8, 8), entry, header, s, 64, 64, first, 1).sound, "/sounds/chime.wav");
  // Under target 2 the plan carries no sound, even with a default sound file set.
  s.paintTarget = 2;
  EXPECT_EQ(PlanPaint(gradient(8, 8), entry, header, s, 64, 64, first, 1).sound, "");
}

}  // namespace
}  // namespace lumadex::saver
