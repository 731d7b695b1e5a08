// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/fitting.h"

#include <gtest/gtest.h>

namespace lumadex::imaging {
namespace {

// Both boxes are 640 x 480. The second field of each default is the target: 0 means the screen box
// and 1 means the fixed size given after it. For example, the large default {0, 1, 500, 400} fits
// 800 x 600 into 500 x 400 and gives 500 x 375.
FitDefaults defaults(Int16 smallMethod, Int16 largeMethod) {
  FitDefaults d;
  d.thresholdWidth = 640;
  d.thresholdHeight = 480;
  d.small = {smallMethod, 0, 100, 100};
  d.large = {largeMethod, 1, 500, 400};
  return d;
}

// The entry takes a method (0 proportional, 1 stretch, 2 none, 3 use the defaults) and a picture
// size. Its target selects the screen box (0) or fixedWidth x fixedHeight (1).
FitEntry entry(Int16 method, Int16 w, Int16 h, Int16 target = 0, Int16 fw = 0, Int16 fh = 0) {
  FitEntry e;
  e.resizeMethod = method;
  e.width = w;
  e.height = h;
  e.resizeTarget = target;
  e.fixedWidth = fw;
  e.fixedHeight = fh;
  return e;
}

TEST(ComputeFitSize, Cases) {
  struct Row {
    const char* name;
    FitEntry e;
    FitDefaults d;
    bool resize;
    int w, h, stretch;
  };
  // Worked rows: 320 x 200 doubles to 640 x 400, and 300 x 600 halves to 240 x 480. An entry of
  // method 3 takes the small or the large default by its size against 640 x 480. A 0 x 0 size
  // takes the small default and gives the whole box.
  const Row rows[] = {
      {"proportional wide on 640x480", entry(0, 320, 200), defaults(0, 0), true, 640, 400, 0},
      {"proportional tall on 640x480", entry(0, 300, 600), defaults(0, 0), true, 240, 480, 0},
      {"stretch to fixed", entry(1, 300, 600, 1, 200, 200), defaults(0, 0), true, 200, 200, 1},
      {"none", entry(2, 300, 600), defaults(0, 0), false, 0, 0, 0},
      {"unknown method", entry(7, 300, 600), defaults(0, 0), false, 0, 0, 0},
      {"already the box size", entry(0, 640, 480), defaults(0, 0), true, 640, 480, 0},
      {"default small (400 < 480)", entry(3, 800, 400), defaults(1, 2), true, 640, 480, 1},
      {"default large to fixed", entry(3, 800, 600), defaults(2, 0), true, 500, 375, 0},
      {"on the threshold width is large", entry(3, 640, 600), defaults(2, 1), true, 500, 400, 1},
      {"default none", entry(3, 800, 600), defaults(2, 2), false, 0, 0, 0},
      {"unknown size with defaults", entry(3, 0, 0), defaults(0, 2), true, 640, 480, 0},
      {"half rounds to even", entry(0, 3, 2, 1, 5, 100), defaults(0, 0), true, 5, 3, 0},  // 5/1.5 = 3.33
  };
  for (const auto& r : rows) {
    FitResult f = ComputeFitSize(r.e, r.d, 640, 480);
    EXPECT_EQ(f.resize, r.resize) << r.name;
    // When no resize is expected, the size and stretch fields of the result are not checked.
    if (!r.resize) continue;
    EXPECT_EQ(f.width, r.w) << r.name;
    EXPECT_EQ(f.height, r.h) << r.name;
    EXPECT_EQ(f.stretch, r.stretch) << r.name;
  }
}

TEST(ProportionalSize, HalvesGoToEven) {
  // 250 x 100 into a box 100 high: 250 exactly; 5 x 2 into 9 x 100: 3.6 -> 4.
  EXPECT_EQ(ProportionalSize(5, 2, 9, 100, false), (Size16{9, 4}));
  // 2.5 -> 2 (even), 3.5 -> 4 (even).
  EXPECT_EQ(ProportionalSize(4, 2, 5, 100, false), (Size16{5, 2}));   // 5 / 2 = 2.5
  EXPECT_EQ(ProportionalSize(2, 1, 7, 100, false), (Size16{7, 4}));   // 7 / 2 = 3.5
  // With the last argument true, the box is returned unchanged, as a stretch.
  EXPECT_EQ(ProportionalSize(2, 1, 7, 100, true), (Size16{7, 100}));
}

TEST(WithinPixelBudget, ShrinksOnlyWhatIsOverTheBudgetAndKeepsTheProportions) {
  struct Row {
    int w, h;
    std::uint64_t budget;
    Size16 want;
  };
  // Worked rows: 8192 x 8192 is exactly 64 Mi pixels. 1999 x 1000 keeps the ratio of about two and
  // stays under 2,000,000. A budget of 0 still leaves 1 x 1.
  for (Row r : {Row{1024, 768, 1024 * 768, {1024, 768}},          // exactly the budget
                Row{32767, 32767, 64ull * 1024 * 1024, {8192, 8192}},
                Row{32767, 100, 4'000'000, {32767, 100}},        // within it
                Row{32767, 16384, 2'000'000, {1999, 1000}},      // truncated, under the budget
                Row{32767, 1, 100, {100, 1}},                    // a side never goes below 1
                Row{3, 3, 0, {1, 1}}}) {
    Size16 got = WithinPixelBudget(r.w, r.h, r.budget);
    EXPECT_EQ(got, r.want) << r.w << "x" << r.h << " in " << r.budget << ": " << got.width << "x" << got.height;
  }
}

// As the table shows: untiled, a resized entry gives 2 and one not resized gives 3. Where the size
// or the method is unknown and the defaults that apply could resize, the code is 4. Tiled (set to
// -1), a resized entry gives 5 and one not resized gives 1.
TEST(FitStatus, Cases) {
  struct Row {
    const char* name;
    FitEntry e;
    FitDefaults d;
    int status;
  };
  auto tiled = [](FitEntry e) { e.tiled = -1; return e; };
  const Row rows[] = {
      {"proportional", entry(0, 0, 0), defaults(0, 0), 2},
      {"stretch tiled", tiled(entry(1, 0, 0)), defaults(0, 0), 5},
      {"none", entry(2, 10, 10), defaults(0, 0), 3},
      {"none tiled", tiled(entry(2, 10, 10)), defaults(0, 0), 1},
      {"defaults both none, size unknown", entry(3, 0, 0), defaults(2, 2), 3},
      {"defaults, size unknown", entry(3, 0, 0), defaults(0, 2), 4},
      {"defaults, large resized", entry(3, 800, 600), defaults(2, 0), 2},
      {"on the threshold counts as small", entry(3, 640, 600), defaults(2, 0), 3},
      {"defaults small resized tiled", tiled(entry(3, 100, 100)), defaults(0, 2), 5},
      {"defaults small not resized tiled", tiled(entry(3, 100, 100)), defaults(2, 0), 1},
      {"unknown method", entry(9, 800, 600), defaults(0, 0), 4},
      {"unknown method, large, large none", entry(9, 800, 600), defaults(0, 2), 3},
      {"unknown method, size unknown", entry(9, 0, 0), defaults(0, 2), 4},
  };
  for (const auto& r : rows) EXPECT_EQ(FitStatus(r.e, r.d), r.status) << r.name;
}

}  // namespace
}  // namespace lumadex::imaging
