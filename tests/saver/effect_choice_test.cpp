// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/effect_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace lumadex::saver {
namespace {

// A draw source that always returns r, so each row knows where the draw lands.
UnitRandom fixed(float r) {
  return [r] { return r; };
}

TEST(EffectStep, Thresholds) {
  struct Row { Int16 width, step; };
  // Widths up to 125 get 2, up to 320 get 3, up to 639 get 4, up to 800 get 5, and wider ones get
  // 8. Zero and negative widths get 2.
  for (Row r : {Row{0, 2}, {120, 2}, {125, 2}, {126, 3}, {152, 3}, {320, 3}, {321, 4},
                {639, 4}, {640, 5}, {800, 5}, {801, 8}, {1024, 8}, {1920, 8}, {-5, 2}}) {
    EXPECT_EQ(effectStep(r.width), r.step) << r.width;
  }
}

// The counts each painter gets for a 1024 x 768 screen (step 8) and a few
// sizes where the rounding or the odd-count rule decides.
TEST(PainterArgs, CountsOfTheCall) {
  struct Row { const char* what; Int16 effect; Int32 aw, ah, step; Int32 count, passedStep; };
  // Blinds count area / step rounded up to even (1020 / 8 = 127 becomes 128). Venetians get a
  // doubled step and count area / 16 - 1, with halves going to even (66.5 gives 66, 67.5 gives
  // 68). Drops count height / 10 the same way.
  for (Row r : {Row{"horizontal blind", 1, 1024, 768, 8, 96, 8},
                {"horizontal blind, odd made even", 1, 1024, 760, 8, 96, 8},
                {"vertical blind", 2, 1024, 768, 8, 128, 8},
                {"vertical blind, 1020 / 8 = 127.5", 2, 1020, 768, 8, 128, 8},
                {"horizontal venetian", 9, 1024, 768, 8, 47, 16},
                {"horizontal venetian, 66.5 to even", 9, 1920, 1080, 8, 66, 16},
                {"horizontal venetian, 67.5 to even", 9, 1920, 1096, 8, 68, 16},
                {"vertical venetian", 10, 1024, 768, 8, 63, 16},
                {"drops", 15, 1024, 768, 8, 77, 8},
                {"drops, 114 / 10 = 11.4", 15, 152, 114, 3, 11, 3},
                {"drops, 1085 / 10 = 108.5 to even", 15, 1920, 1085, 8, 108, 8},
                {"drops, 1075 / 10 = 107.5 to even", 15, 1920, 1075, 8, 108, 8},
                {"top to bottom gets the step only", 3, 1024, 768, 8, 0, 8},
                {"centre out gets the step only", 11, 640, 480, 5, 0, 5},
                {"dissolve", 8, 640, 480, 5, 0, 5}}) {
    PaintCall c;
    c.areaWidth = r.aw, c.areaHeight = r.ah, c.step = r.step;
    const qvo::EffectArgs a = painterArgs(r.effect, c);
    EXPECT_EQ(a.count, r.count) << r.what;
    EXPECT_EQ(a.step, r.passedStep) << r.what;
  }
}

TEST(PainterArgs, PassesPlacementAndColourThrough) {
  // Every value read back differs from the others, so a swapped field would show.
  PaintCall c{-7, 12, 300, 200, 152, 114, 3, 2, 0x00C0C0C0};
  // The third argument is the seed, handed through unchanged.
  const qvo::EffectArgs a = painterArgs(7, c, 42);
  EXPECT_EQ(a.x, -7);
  EXPECT_EQ(a.y, 12);
  EXPECT_EQ(a.width, 300);
  EXPECT_EQ(a.height, 200);
  EXPECT_EQ(a.areaWidth, 152);
  EXPECT_EQ(a.areaHeight, 114);
  EXPECT_EQ(a.target, 2);
  EXPECT_EQ(a.background, 0x00C0C0C0);
  EXPECT_EQ(a.seed, 42u);
}

TEST(ChooseEffect, NoneChosenPaintsAtOnce) {
  const std::vector<Int16> list{7, 3};
  bool drew = false;
  // With a count of 0 the result is 0, and the draw source is never called.
  EXPECT_EQ(chooseEffect(list, 0, [&] { drew = true; return 0.5f; }), 0);
  EXPECT_FALSE(drew);
}

TEST(ChooseEffect, PicksThePositionTheDrawFallsOn) {
  // Position 0 is not a choice; positions 1 to 3 hold the chosen effects.
  const std::vector<Int16> list{0, 4, 8, 12};
  struct Row { float r; Int16 effect; };
  // The position is the draw times the count, truncated, plus one: 0.3333 x 3 = 0.9999 gives
  // position 1, and 0.3334 x 3 = 1.0002 gives position 2.
  for (Row row : {Row{0.0f, 4}, {0.3333f, 4}, {0.3334f, 8}, {0.6666f, 8}, {0.6667f, 12},
                  {0.99999994f, 12}}) {
    EXPECT_EQ(chooseEffect(list, 3, fixed(row.r)), row.effect) << row.r;
  }
}

TEST(ChooseEffect, OnlyDissolveChecked) {
  const std::vector<Int16> list{0, 8};
  for (float r : {0.0f, 0.25f, 0.5f, 0.999f}) EXPECT_EQ(chooseEffect(list, 1, fixed(r)), 8);
}

TEST(ChooseEffect, EveryPositionEquallyLikely) {
  const std::vector<Int16> list{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::vector<int> hits(16, 0);
  const int draws = 15 * 1000;
  for (int i = 0; i < draws; ++i) {
    // Midpoints of 15000 equal slices of 0 to 1, so each of the 15 positions gets exactly 1000
    // draws.
    const float r = (static_cast<float>(i) + 0.5f) / static_cast<float>(draws);
    ++hits[static_cast<size_t>(chooseEffect(list, 15, fixed(r)))];
  }
  EXPECT_EQ(hits[0], 0);
  for (int e = 1; e <= 15; ++e) EXPECT_EQ(hits[static_cast<size_t>(e)], 1000) << e;
}

TEST(ChooseEffect, OutOfRangeNumbersAndPositions) {
  // Positions 1 to 3 hold 16, -2 and 99.
  const std::vector<Int16> list{0, 16, -2, 99};
  EXPECT_EQ(chooseEffect(list, 3, fixed(0.0f)), 1);   // above 15 becomes 1
  EXPECT_EQ(chooseEffect(list, 3, fixed(0.5f)), -2);  // negative paints nothing
  EXPECT_EQ(chooseEffect(list, 3, fixed(0.9f)), 1);
  // A count beyond the stored list reads 0 for the missing positions.
  EXPECT_EQ(chooseEffect(list, 6, fixed(0.9f)), 0);
  // A draw source that breaks its promise (r = 1) still reads a chosen position.
  EXPECT_EQ(chooseEffect(list, 2, fixed(1.0f)), -2);
}

// All 2000 draws from the real generator must lie in [0, 1), and more than 1900 of them must be
// distinct.
TEST(SeededRandom, StaysBelowOneAndDoesNotRepeat) {
  const UnitRandom random = seededRandom();
  std::set<float> seen;
  for (int i = 0; i < 2000; ++i) {
    const float r = random();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    seen.insert(r);
  }
  EXPECT_GT(seen.size(), 1900u);  // back-to-back draws differ
}

}  // namespace
}  // namespace lumadex::saver
