// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor and the tab strip, drawn on a plain pixel grid.
#include <gtest/gtest.h>

#include <vector>

#include "config/drawing.h"

namespace lumadex::config {
namespace {

class Grid : public PixelSurface {
 public:
  Grid(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<size_t>(w * h), fill) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  void set(int x, int y, Rgb c) override {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y * w_ + x)] = c;
  }
  Rgb at(int x, int y) const { return px_[static_cast<size_t>(y * w_ + x)]; }

 private:
  int w_, h_;
  std::vector<Rgb> px_;
};

constexpr Rgb kBack{1, 2, 3};
// Five colours no drawing uses on its own, so each pixel tells its source.
constexpr SystemColors kColors{{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}, {50, 50, 50}};

TEST(DrawingPrimitives, LinesLeaveOutTheEndPointAndBoxesKeepBothCorners) {
  Grid g(10, 10, kBack);
  Line(g, 1, 1, 5, 1, kMonitorWhite);
  EXPECT_EQ(g.at(1, 1), kMonitorWhite);
  EXPECT_EQ(g.at(4, 1), kMonitorWhite);
  EXPECT_EQ(g.at(5, 1), kBack);
  Line(g, 8, 8, 8, 3, kMonitorGrey);  // upwards
  EXPECT_EQ(g.at(8, 8), kMonitorGrey);
  EXPECT_EQ(g.at(8, 4), kMonitorGrey);
  EXPECT_EQ(g.at(8, 3), kBack);
  FillBox(g, 3, 5, 2, 6, kPowerLight);
  EXPECT_EQ(g.at(2, 5), kPowerLight);
  EXPECT_EQ(g.at(3, 6), kPowerLight);
  EXPECT_EQ(g.at(4, 6), kBack);
}

TEST(DrawMonitorTest, CabinetBevelScreenAndPowerLight) {
  Grid g(240, 220, kBack);
  const int X = 20, Y = 41;
  DrawMonitor(g, X, Y);
  struct Row {
    int x, y;
    Rgb want;
    const char* what;
  };
  const Row rows[] = {
      {0, 0, kMonitorWhite, "top-left corner"},
      {182, 1, kMonitorWhite, "top edge end"},
      {183, 1, kMonitorGrey, "right edge drawn over the top edge"},
      {184, 146, kMonitorGrey, "bottom-right corner"},
      {1, 145, kMonitorGrey, "bottom edge start"},
      {2, 147, kMonitorBlack, "shadow line start"},
      {182, 147, kMonitorBlack, "shadow line last pixel"},
      {183, 147, kBack, "shadow line end point left out"},
      {185, 10, kBack, "right of the cabinet"},
      {3, 2, kMonitorWhite, "bevel row 2, odd x"},
      {4, 2, kMonitorLight, "bevel row 2, even x"},
      {2, 3, kMonitorWhite, "bevel column 2"},
      {3, 4, kMonitorWhite, "bevel column 3"},
      {6, 143, kMonitorGrey, "bevel row 143"},
      {7, 143, kMonitorLight, "bevel row 143, odd x"},
      {181, 141, kMonitorGrey, "bevel column 181"},
      {182, 142, kMonitorGrey, "bevel column 182"},
      {100, 100, kMonitorBlack, "screen"},
      {15, 15, kMonitorGrey, "screen frame"},
      {169, 131, kMonitorGrey, "screen frame corner"},
      {170, 131, kMonitorWhite, "screen's right edge"},
      {171, 132, kMonitorLight, "bottom edge end point left out"},
      {170, 132, kMonitorWhite, "bottom edge under the right edge"},
      {15, 132, kMonitorWhite, "screen's bottom edge"},
      {105, 150, kPowerLight, "power light"},
      {106, 151, kPowerLight, "power light corner"},
      {100, 166, kMonitorLight, "base"},
      {90, 158, kMonitorLight, "neck"},
  };
  for (const Row& r : rows) EXPECT_EQ(g.at(X + r.x, Y + r.y), r.want) << r.what;
  // The pane's place covers the black screen exactly.
  EXPECT_EQ(g.at(37, 58), kMonitorBlack);
  EXPECT_EQ(g.at(37 + 151, 58 + 113), kMonitorBlack);
}

TEST(DrawTabStripTest, SelectedTabIsHigherWiderAndOpenAtTheBottom) {
  Grid g(336, 26, kBack);
  TabLabel labels[4] = {{4, 8}, {71, 8}, {138, 8}, {205, 8}};
  DrawTabStrip(g, kColors, labels, 4, 1);
  const int L = 2, P = 67, T = 5, H = 26;
  // Captions: the selected one 2 pixels up, the others on the baseline.
  EXPECT_EQ(labels[1].top, 6);
  EXPECT_EQ(labels[0].top, 8);
  EXPECT_EQ(labels[3].top, 8);
  // Unselected tabs: top line from x0 + 2 and left edges (the first tab),
  // right shadows (the last tab; the raised tab covers its neighbours' edges).
  const int u0 = L, u1 = L + 4 * P;
  EXPECT_EQ(g.at(u0 + 2, T), kColors.highlight3d);
  EXPECT_EQ(g.at(u0 + 1, T), kColors.buttonFace);
  EXPECT_EQ(g.at(u0 + 2, T + 1), kColors.light3d);
  EXPECT_EQ(g.at(u0 + 1, T + 1), kColors.highlight3d);
  EXPECT_EQ(g.at(u0, H - 1), kColors.highlight3d);
  EXPECT_EQ(g.at(u1 - 2, H - 1), kColors.buttonShadow);
  EXPECT_EQ(g.at(u1 - 2, T + 1), kColors.darkShadow3d);
  // The selected tab: two rows higher, from x0 - 2 to x1 + 1.
  const int s0 = L + P, s1 = s0 + P;
  EXPECT_EQ(g.at(s0, T - 2), kColors.highlight3d);
  EXPECT_EQ(g.at(s1 - 1, T - 2), kColors.highlight3d);
  EXPECT_EQ(g.at(s0, T - 1), kColors.light3d);
  EXPECT_EQ(g.at(s0 - 1, T - 1), kColors.highlight3d);
  EXPECT_EQ(g.at(s0 - 2, H - 1), kColors.highlight3d);
  EXPECT_EQ(g.at(s0 - 1, H - 1), kColors.light3d);
  EXPECT_EQ(g.at(s1, H - 1), kColors.buttonShadow);
  EXPECT_EQ(g.at(s1 + 1, H - 1), kColors.darkShadow3d);
  EXPECT_EQ(g.at(s1, T - 1), kColors.darkShadow3d);
  // Open at the bottom: no line across the selected tab's foot.
  for (int x = s0 + 1; x < s1 - 1; ++x) EXPECT_EQ(g.at(x, H - 1), kColors.buttonFace) << x;
  // Above every tab: button face.
  EXPECT_EQ(g.at(s0 + 10, 0), kColors.buttonFace);
}

TEST(DrawTabStripTest, SwitchingPutsTheOldCaptionBackOnTheBaseline) {
  Grid g(336, 26, kBack);
  TabLabel labels[4] = {{4, 8}, {71, 8}, {138, 8}, {205, 8}};
  DrawTabStrip(g, kColors, labels, 4, 0);
  DrawTabStrip(g, kColors, labels, 4, 2);
  EXPECT_EQ(labels[0].top, 8);
  EXPECT_EQ(labels[2].top, 6);
  // The first tab's raised top row is gone.
  EXPECT_EQ(g.at(4, 3), kColors.buttonFace);
}

}  // namespace
}  // namespace lumadex::config
