// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "qvolib32/effect_table.h"
#include "qvolib32/painting_fixture.h"

namespace lumadex::qvo {
namespace {

using testing::kBackValue;
using testing::Scene;

// Where a 40 x 30 picture goes on a 64 x 48 target, over which area, with
// which step and count.
struct Case {
  const char* name;
  // Where the picture's top-left corner lands on the target. A negative value or one past the area
  // puts part or all of the picture outside it; "WhollyOutside" at -50 leaves only background in
  // the area.
  int x, y;
  // The area the effect covers, measured from the target's origin. It may be smaller or larger
  // than the 64 x 48 target, and the checker expects the old content outside both.
  int aw, ah;
  // Passed on unchanged. The last two cases give a step wider than the area and a zero step with a
  // negative count, and these must still end on the finished frame.
  int step, count;
};

// Lets gtest print a case by its name in failure messages instead of its raw fields.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each case runs with every effect number. For "SticksOutRightAndBottom" the 40 x 30 picture
// starts at 40,30, so only its 24 x 18 top-left lands on the target.
const Case kCases[] = {
    {"Inside", 12, 9, 64, 48, 2, 24},
    {"Corner", 0, 0, 64, 48, 2, 24},
    {"NegativeOrigin", -10, -7, 64, 48, 2, 24},
    {"SticksOutRightAndBottom", 40, 30, 64, 48, 2, 24},
    {"SticksOutLeftAndBottom", -25, 33, 64, 48, 3, 11},
    {"WhollyOutside", -50, 5, 64, 48, 2, 24},
    {"BelowTheArea", 5, 60, 64, 48, 2, 24},
    {"AreaSmallerThanTarget", 30, 20, 50, 37, 5, 8},
    {"AreaLargerThanTarget", 30, 20, 90, 70, 2, 40},
    {"StepOfOne", 12, 9, 64, 48, 1, 48},
    {"StepLargerThanArea", 12, 9, 64, 48, 100, 0},
    {"ZeroStep", 12, 9, 64, 48, 0, -3},
};

class EveryEffect : public ::testing::TestWithParam<std::tuple<int, Case>> {};

TEST_P(EveryEffect, EndsOnTheFinishedFrameAndNeverTakesBackWhatItShowed) {
  const auto [number, c] = GetParam();
  Scene s(64, 48, 40, 30);
  EffectArgs a;
  a.x = c.x, a.y = c.y, a.width = 40, a.height = 30, a.areaWidth = c.aw, a.areaHeight = c.ah;
  // The checker expects the pixel of kBackValue wherever the area lies outside the picture. The
  // seed is fixed so the dissolve repeats from run to run.
  a.step = c.step, a.count = c.count, a.background = kBackValue, a.seed = 7;
  Transition t = startEffect(number, s.surface, s.source, a);

  // Fails on any frame where a pixel holds neither its old nor its final value, loses its final
  // value or changes outside the reported parts.
  const int steps = testing::checkTransition(t, s, c.x, c.y, c.aw, c.ah);
  EXPECT_EQ(steps, t.frameCount());
  // Effect 0 paints in one step whatever the case. Every other effect must keep its frame count
  // within kMinFrames to kMaxFrames even for a zero step or a count of 0 or less.
  if (number == 0) {
    EXPECT_EQ(steps, 1);
  } else {
    EXPECT_GE(steps, kMinFrames);
    EXPECT_LE(steps, kMaxFrames);
  }
  // Once done, stepping again changes nothing.
  const std::vector<Pixel> finished = s.target;
  // A step after the end reports done with no parts and leaves the target as it was.
  const StepResult extra = t.step();
  EXPECT_TRUE(extra.done);
  EXPECT_TRUE(extra.parts.empty());
  EXPECT_EQ(s.target, finished);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, EveryEffect, ::testing::Combine(::testing::Range(0, kEffectCount),
                                                ::testing::ValuesIn(kCases)),
    [](const auto& info) {
      // Names read like "Dissolve_ZeroStep": the effect's routine from the table, then the case.
      return std::string(effectTable()[static_cast<size_t>(std::get<0>(info.param))].routine) +
             "_" + std::get<1>(info.param).name;
    });

// The frame counts with the arguments the painter hands over on real screens
// and previews: the step from the area width and the counts of the call.
TEST(EffectLength, OneToTwoSecondsOnEveryScreenSize) {
  struct Screen { int w, h, step; };
  for (Screen sc : {Screen{1920, 1080, 8}, {1024, 768, 8}, {640, 480, 5}, {152, 114, 3},
                    {120, 90, 2}}) {
    std::vector<Pixel> pixels(static_cast<size_t>(sc.w) * sc.h);
    const TargetSurface target{pixels.data(), sc.w, sc.h, sc.w};
    const Pixel one = 0;
    const SourcePicture picture{&one, 1, 1, 1};
    for (const EffectEntry& e : effectTable()) {
      if (e.number == 0) continue;
      EffectArgs a;
      a.width = a.height = 1;
      a.areaWidth = sc.w, a.areaHeight = sc.h;
      // The venetian effects 9 and 10 get twice the step. Effects 2 and 10 count across the width,
      // the rest across the height.
      a.step = (e.number == 9 || e.number == 10) ? 2 * sc.step : sc.step;
      const int across = (e.number == 2 || e.number == 10) ? sc.w : sc.h;
      // Rounds up to an even count: at step 8, 760 / 8 = 95 becomes 96, while 768 / 8 = 96 stays.
      a.count = across / sc.step + (across / sc.step) % 2;
      if (e.number == 9 || e.number == 10)
        a.count = static_cast<int>(std::lround(across / (2.0 * sc.step) - 1));
      // Drops count tenths of the height: 768 / 10 = 76.8 gives 77.
      if (e.number == 15) a.count = static_cast<int>(std::lround(sc.h / 10.0));
      const Transition t = startEffect(e.number, target, picture, a);
      EXPECT_GE(t.frameCount(), kMinFrames) << e.routine << " " << sc.w;
      EXPECT_LE(t.frameCount(), kMaxFrames) << e.routine << " " << sc.w;
    }
  }
}

TEST(EffectTable, NamesNumbersAndArgumentCounts) {
  const auto table = effectTable();
  ASSERT_EQ(table.size(), 16u);
  // Entry i carries number i, so the table can be indexed by effect number.
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].number, static_cast<int>(i));
  // Twelve arguments for the plain paint, the dissolve and the drops; fourteen
  // for the two blinds; thirteen for all others.
  for (const EffectEntry& e : table) {
    const int want = (e.number == 0 || e.number == 8 || e.number == 15) ? 12
                     : (e.number == 1 || e.number == 2)                 ? 14
                                                                        : 13;
    EXPECT_EQ(e.argumentCount, want) << e.routine;
  }
  EXPECT_STREQ(table[8].routine, "Dissolve");
  EXPECT_STREQ(table[15].routine, "PaintBitmapDropPaint");
}

// Numbers outside 0 to 15 give a transition that is already done, and the whole target, padding
// included, keeps its old colour.
TEST(StartEffect, NumbersOutsideTheTablePaintNothing) {
  for (int number : {-1, 16, 1000}) {
    Scene s(8, 8, 4, 4);
    EffectArgs a;
    a.width = a.height = 4, a.areaWidth = a.areaHeight = 8;
    Transition t = startEffect(number, s.surface, s.source, a);
    EXPECT_TRUE(t.done()) << number;
    EXPECT_TRUE(t.step().done);
    EXPECT_EQ(s.target, std::vector<Pixel>(s.target.size(), testing::kOld));
  }
}

TEST(StartEffect, EmptyAreaIsDoneAtOnce) {
  Scene s(8, 8, 4, 4);
  EffectArgs a;
  a.width = a.height = 4, a.areaWidth = 0, a.areaHeight = 8, a.step = 2, a.count = 4;
  // A zero-width area ends before any frame, even with a usable step and count.
  Transition t = startEffect(3, s.surface, s.source, a);
  EXPECT_TRUE(t.done());
  EXPECT_EQ(t.frameCount(), 0);
}

// A stated size larger than the picture really is must not read past it: the
// picture's own size wins, the rest is background.
TEST(StartEffect, StatedSizeLargerThanThePictureIsCut) {
  // The picture is really 6 x 5. The checker takes the picture's size from the source, so
  // everything past it inside the area must be background.
  Scene s(20, 16, 6, 5);
  EffectArgs a;
  a.x = 3, a.y = 2, a.width = 50, a.height = 40, a.areaWidth = 20, a.areaHeight = 16;
  a.step = 2, a.count = 8, a.background = kBackValue;
  Transition t = startEffect(5, s.surface, s.source, a);
  testing::checkTransition(t, s, 3, 2, 20, 16);
}

TEST(StartEffect, SameSeedSameDissolve) {
  auto run = [](std::uint32_t seed) {
    Scene s(16, 12, 10, 8);
    EffectArgs a;
    a.width = 10, a.height = 8, a.areaWidth = 16, a.areaHeight = 12, a.seed = seed;
    Transition t = startEffect(8, s.surface, s.source, a);
    // The target after thirty steps is what both runs compare; a different seed must leave a
    // different target.
    for (int i = 0; i < 30; ++i) t.step();
    return s.target;
  };
  EXPECT_EQ(run(5), run(5));
  EXPECT_NE(run(5), run(6));
}

// The colour value holds red in the low byte, then green, then blue. The pixel holds a full alpha
// byte on top, then red, green and blue, as with kBackValue 0x00112233 becoming kBack 0xFF332211.
TEST(PixelFromColorValue, RedIsTheLowByte) {
  EXPECT_EQ(pixelFromColorValue(0x000000FF), 0xFFFF0000u);
  EXPECT_EQ(pixelFromColorValue(16744448), 0xFF0080FFu);  // red 0, green 128, blue 255
  EXPECT_EQ(pixelFromColorValue(0), 0xFF000000u);
}

}  // namespace
}  // namespace lumadex::qvo
