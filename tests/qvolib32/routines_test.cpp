// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "qvolib32/qvolib32.h"
#include "qvolib32/painting_fixture.h"

namespace lumadex::qvo {
namespace {

using testing::kBackValue;
using testing::Scene;

// Keeps each dirty rectangle a routine presents, in order, so the test can count frames and see
// what they covered.
class RecordingSink : public FrameSink {
 public:
  void present(const Rect& dirty) override { frames.push_back(dirty); }
  std::vector<Rect> frames;
};

// The picture's place and the area differ on every axis, so a routine that
// mixed up x and y, w and h or aw and ah would end on a different frame.
constexpr int kX = 13, kY = -4, kW = 40, kH = 30, kAw = 150, kAh = 110;

// One exported routine with fixed arguments and the frame count it must report and present.
struct Routine {
  const char* name;
  // Runs the routine on the scene with the given sink and returns the routine's own result, which
  // the test compares with frames.
  std::function<int32_t(Scene&, FrameSink&)> call;
  // Frames the routine's counts and steps ask for, which shows that it reads
  // them from the right places.
  int frames;
};

void PrintTo(const Routine& r, std::ostream* os) { *os << r.name; }

// Built once on first use; the instantiation below reads it for its parameter list.
const std::vector<Routine>& routines() {
  static const std::vector<Routine> all = {
      {"PaintBitmap",
       [](Scene& s, FrameSink& k) {
         // Without counts or steps, the plain paint shows a single frame.
         return PaintBitmap(s.surface, kX, kY, kW, kH, s.source, 0, 0, kAw, kAh, kBackValue, k);
       },
       1},
      {"PaintBitmapHStripe",
       [](Scene& s, FrameSink& k) {
         // Expects 100 frames, the same number as the 100 among its arguments; the vertical
         // stripes below pair 90 with 90 the same way.
         return PaintBitmapHStripe(s.surface, kX, kY, kW, kH, s.source, 0, 2, kAw, kAh, 100, 1,
                                   kBackValue, k);
       },
       100},
      {"PaintBitmapVStripe",
       [](Scene& s, FrameSink& k) {
         return PaintBitmapVStripe(s.surface, kX, kY, kW, kH, s.source, 0, 2, kAw, kAh, 90, 1,
                                   kBackValue, k);
       },
       90},
      {"PaintBitmapTop2Bottom",
       [](Scene& s, FrameSink& k) {
         // With step 1 over an area 110 high, the top-to-bottom wipe takes 110 frames. The
         // side-to-side wipes at step 2 over 150 take 75.
         return PaintBitmapTop2Bottom(s.surface, kX, kY, kW, kH, s.source, 0, 1, kAw, kAh, 1,
                                      kBackValue, k);
       },
       110},
      {"PaintBitmapBottom2Top",
       [](Scene& s, FrameSink& k) {
         return PaintBitmapBottom2Top(s.surface, kX, kY, kW, kH, s.source, 0, 1, kAw, kAh, 1,
                                      kBackValue, k);
       },
       110},
      {"PaintBitmapLeft2Right",
       [](Scene& s, FrameSink& k) {
         return PaintBitmapLeft2Right(s.surface, kX, kY, kW, kH, s.source, 0, 2, kAw, kAh, 1,
                                      kBackValue, k);
       },
       75},
      {"PaintBitmapRight2Left",
       [](Scene& s, FrameSink& k) {
         return PaintBitmapRight2Left(s.surface, kX, kY, kW, kH, s.source, 0, 2, kAw, kAh, 1,
                                      kBackValue, k);
       },
       75},
      {"PaintBitmapSpiralIn",  // 50 x 37 cells of 3: 19 rings
       [](Scene& s, FrameSink& k) {
         return PaintBitmapSpiralIn(s.surface, kX, kY, kW, kH, s.source, 0, 3, kAw, kAh, 1,
                                    kBackValue, k);
       },
       76},
      {"Dissolve",
       [](Scene& s, FrameSink& k) {
         return Dissolve(s.surface, kX, kY, kW, kH, s.source, 0, 2, kAw, kAh, kBackValue, k);
       },
       kPlainFrames},
      {"PaintBitmapVenHoriz",
       [](Scene& s, FrameSink& k) {
         // The venetian routines show one frame more than the number passed: 79 gives 80, and 99
         // gives 100.
         return PaintBitmapVenHoriz(s.surface, kX, kY, kW, kH, s.source, 79, 4, kAw, kAh, 1,
                                    kBackValue, k);
       },
       80},
      {"PaintBitmapVenVertical",
       [](Scene& s, FrameSink& k) {
         return PaintBitmapVenVertical(s.surface, kX, kY, kW, kH, s.source, 99, 4, kAw, kAh, 1,
                                       kBackValue, k);
       },
       100},
      {"PaintBitmapCenterOutVert",  // 75 columns each side
       [](Scene& s, FrameSink& k) {
         // The centre routines take the area right after the source, with their other numbers
         // after it, unlike the routines above.
         return PaintBitmapCenterOutVert(s.surface, kX, kY, kW, kH, s.source, kAw, kAh, 0, 1, 1,
                                         kBackValue, k);
       },
       75},
      {"PaintBitmapCenterOutHoriz",  // 55 rows each side
       [](Scene& s, FrameSink& k) {
         return PaintBitmapCenterOutHoriz(s.surface, kX, kY, kW, kH, s.source, kAw, kAh, 0, 1,
                                          1, kBackValue, k);
       },
       60},
      {"PaintBitmapCenterInVert",
       [](Scene& s, FrameSink& k) {
         return PaintBitmapCenterInVert(s.surface, kX, kY, kW, kH, s.source, kAw, kAh, 0, 1, 1,
                                        kBackValue, k);
       },
       75},
      {"PaintBitmapCenterInHoriz",
       [](Scene& s, FrameSink& k) {
         return PaintBitmapCenterInHoriz(s.surface, kX, kY, kW, kH, s.source, kAw, kAh, 0, 1, 1,
                                         kBackValue, k);
       },
       60},
      {"PaintBitmapDropPaint",
       [](Scene& s, FrameSink& k) {
         // Here the step comes before the source, and 77, which is also the frame count, comes
         // after the area.
         return PaintBitmapDropPaint(s.surface, kX, kY, kW, kH, 1, s.source, kAw, kAh, 77,
                                     kBackValue, k);
       },
       77},
  };
  return all;
}

class NamedRoutine : public ::testing::TestWithParam<Routine> {};

TEST_P(NamedRoutine, ShowsEveryFrameAndLeavesTheFinishedPicture) {
  const Routine& r = GetParam();
  Scene s(160, 120, kW, kH);
  RecordingSink sink;
  // The returned number must equal both the frames the routine was asked for and the calls made to
  // present.
  const int32_t shown = r.call(s, sink);
  EXPECT_EQ(shown, r.frames);
  EXPECT_EQ(sink.frames.size(), static_cast<size_t>(r.frames));
  // Every pixel, padding included, must hold the finished frame. The area therefore counts from
  // the target's origin, not from the picture's place.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < s.stride; ++x)
      ASSERT_EQ(s.at(x, y), s.expected(x, y, kX, kY, kAw, kAh)) << x << "," << y;
  // Every pixel of the area was announced as changed in some frame.
  Rect announced;
  // The union of all presented rectangles must be exactly the area, with nothing outside it
  // claimed.
  for (const Rect& d : sink.frames) announced = unite(announced, d);
  EXPECT_EQ(announced, (Rect{0, 0, kAw, kAh}));
}

// Each routine's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(All, NamedRoutine, ::testing::ValuesIn(routines()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumadex::qvo
