// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "qvolib32/effect_table.h"
#include "qvolib32/painting_fixture.h"
#include "qvolib32/surface.h"

namespace lumadex::qvo {
namespace {

long long areaOf(const DirtyParts& p) {
  long long sum = 0;
  for (const Rect& r : p) sum += static_cast<long long>(r.w) * r.h;
  return sum;
}

std::vector<Rect> listOf(const DirtyParts& p) { return {p.begin(), p.end()}; }

TEST(DirtyParts, StripsFarApartStayApart) {
  DirtyParts p;
  p.add({0, 0, 8, 100});
  p.add({992, 0, 8, 100});
  EXPECT_EQ(listOf(p), (std::vector<Rect>{{0, 0, 8, 100}, {992, 0, 8, 100}}));
  EXPECT_EQ(p.bounds(), (Rect{0, 0, 1000, 100}));
}

TEST(DirtyParts, PiecesThatMeetBecomeOne) {
  DirtyParts p;
  // A centre-in frame of two chunks a side, in the order the effect reveals them.
  p.add({0, 0, 8, 100});
  p.add({992, 0, 8, 100});
  p.add({8, 0, 8, 100});
  p.add({984, 0, 8, 100});
  EXPECT_EQ(listOf(p), (std::vector<Rect>{{0, 0, 16, 100}, {984, 0, 16, 100}}));
  // Rows side by side, a piece inside another, an empty one.
  DirtyParts q;
  q.add({0, 0, 50, 4});
  q.add({0, 4, 50, 4});
  q.add({10, 1, 5, 2});
  q.add({3, 3, 0, 9});
  EXPECT_EQ(listOf(q), (std::vector<Rect>{{0, 0, 50, 8}}));
}

TEST(DirtyParts, PiecesAsLargeAsTheirBoxAreTheBox) {
  DirtyParts p;
  p.add({0, 0, 10, 10});
  p.add({5, 5, 10, 10});
  p.add({0, 10, 5, 5});
  p.add({10, 0, 5, 5});
  EXPECT_EQ(listOf(p), (std::vector<Rect>{{0, 0, 15, 15}}));
}

// Any sequence of pieces: at most kMax parts, every pixel added lies in one,
// the parts lie in their box and together are never larger than it.
TEST(DirtyParts, ManyScatteredPiecesStayCoveredAndFew) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    constexpr int kW = 64, kH = 48;
    std::vector<bool> added(kW * kH, false);
    DirtyParts p;
    const int pieces = 1 + below(30);
    for (int i = 0; i < pieces; ++i) {
      const Rect r{below(kW), below(kH), 1 + below(12), 1 + below(12)};
      const Rect c = intersect(r, {0, 0, kW, kH});
      p.add(c);
      for (int y = c.y; y < c.bottom(); ++y)
        for (int x = c.x; x < c.right(); ++x) added[static_cast<size_t>(y * kW + x)] = true;
    }
    ASSERT_LE(p.size(), DirtyParts::kMax) << seed;
    const Rect box = p.bounds();
    for (const Rect& r : p) EXPECT_EQ(intersect(r, box), r) << seed;
    if (p.size() > 1) {
      EXPECT_LT(areaOf(p), static_cast<long long>(box.w) * box.h) << seed;
    }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (!added[static_cast<size_t>(y * kW + x)]) continue;
        bool in = false;
        for (const Rect& r : p) in = in || r.contains(x, y);
        ASSERT_TRUE(in) << "seed " << seed << ": pixel " << x << "," << y << " is in no part";
      }
  }
}

// The centre-in wipes change two strips at opposite edges per frame: what a
// frame sends is those strips, a small share of the area, not the whole of it.
TEST(DirtyParts, CentreInFramesSendTheirStripsOnly) {
  for (int number : {13, 14}) {
    testing::Scene s(640, 360, 640, 360);
    EffectArgs a;
    a.width = 640, a.height = 360, a.areaWidth = 640, a.areaHeight = 360, a.step = 2;
    Transition t = startEffect(number, s.surface, s.source, a);
    long long worst = 0;
    while (!t.done()) {
      const StepResult r = t.step();
      worst = std::max(worst, areaOf(r.parts));
    }
    EXPECT_LE(worst, 640LL * 360 / 8) << effectTable()[static_cast<size_t>(number)].routine;
  }
}

}  // namespace
}  // namespace lumadex::qvo
