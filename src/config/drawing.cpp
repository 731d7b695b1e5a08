// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/drawing.h"

#include <algorithm>

namespace lumadex::config {

void FillBox(PixelSurface& s, int x0, int y0, int x1, int y1, Rgb c) {
  // Corners may come in either order. After the swaps, both loops run from the smaller to the
  // larger coordinate with both ends included.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) s.set(x, y, c);
}

void Line(PixelSurface& s, int x0, int y0, int x1, int y1, Rgb c) {
  // Only horizontal or vertical lines are drawn; a diagonal draws nothing. The end point is left
  // out, so Line(s, 0, 5, 3, 5) sets x = 0, 1, 2, and equal ends draw nothing.
  if (y0 == y1) {
    const int step = x1 >= x0 ? 1 : -1;
    for (int x = x0; x != x1; x += step) s.set(x, y0, c);
  } else if (x0 == x1) {
    const int step = y1 >= y0 ? 1 : -1;
    for (int y = y0; y != y1; y += step) s.set(x0, y, c);
  }
}

namespace {

// Draws relative to an origin.
class Offset {
 public:
  Offset(PixelSurface& s, int x, int y) : s_(s), x_(x), y_(y) {}
  void box(int x0, int y0, int x1, int y1, Rgb c) { FillBox(s_, x_ + x0, y_ + y0, x_ + x1, y_ + y1, c); }
  void line(int x0, int y0, int x1, int y1, Rgb c) { Line(s_, x_ + x0, y_ + y0, x_ + x1, y_ + y1, c); }
  void pixel(int x, int y, Rgb c) { s_.set(x_ + x, y_ + y, c); }
  // A small raised button: light face, white top and left, grey bottom and right.
  void button(int x0, int y0, int x1, int y1) {
    box(x0, y0, x1, y1, kMonitorLight);
    line(x0, y0, x1, y0, kMonitorWhite);
    line(x0, y0, x0, y1, kMonitorWhite);
    // Ending at x1 + 1 makes this line reach x1 itself. The right edge then stops at y1 - 1, so
    // the bottom-right corner pixel comes from this line.
    line(x0, y1, x1 + 1, y1, kMonitorGrey);
    line(x1, y0, x1, y1, kMonitorGrey);
  }

 private:
  PixelSurface& s_;
  int x_, y_;
};

}  // namespace

void DrawMonitor(PixelSurface& s, int x, int y) {
  Offset m(s, x, y);
  // Cabinet.
  m.box(2, 2, 182, 144, kMonitorLight);
  m.box(0, 0, 183, 1, kMonitorWhite);
  m.box(0, 0, 1, 145, kMonitorWhite);
  // The grey boxes are drawn after the white ones, so grey wins where they overlap, at (1, 145)
  // and (183, 1).
  m.box(1, 145, 184, 146, kMonitorGrey);
  m.box(183, 1, 184, 146, kMonitorGrey);
  m.line(2, 147, 183, 147, kMonitorBlack);
  // Dithered bevel.
  for (int i = 3; i <= 181; i += 2) m.pixel(i, 2, kMonitorWhite);
  for (int i = 2; i <= 180; i += 2) m.pixel(i, 3, kMonitorWhite);
  for (int i = 3; i <= 145; i += 2) m.pixel(2, i, kMonitorWhite);
  for (int i = 4; i <= 144; i += 2) m.pixel(3, i, kMonitorWhite);
  for (int i = 6; i <= 180; i += 2) m.pixel(i, 143, kMonitorGrey);
  for (int i = 5; i <= 181; i += 2) m.pixel(i, 144, kMonitorGrey);
  for (int i = 3; i <= 141; i += 2) m.pixel(181, i, kMonitorGrey);
  for (int i = 2; i <= 142; i += 2) m.pixel(182, i, kMonitorGrey);
  // Screen; the pane covers the black part.
  m.box(15, 15, 169, 131, kMonitorGrey);
  m.box(16, 16, 168, 130, kMonitorBlack);
  m.line(15, 132, 171, 132, kMonitorWhite);
  m.line(170, 15, 170, 132, kMonitorWhite);
  // Lower strip with two small buttons and the power light.
  m.box(48, 148, 134, 153, kMonitorLight);
  m.line(48, 153, 135, 153, kMonitorGrey);
  m.line(48, 148, 48, 153, kMonitorGrey);
  m.line(134, 148, 134, 153, kMonitorGrey);
  m.button(104, 149, 108, 152);
  m.button(110, 149, 121, 152);
  // A 2 by 2 green spot inside the first button, one pixel in from its left and top.
  m.box(105, 150, 106, 151, kPowerLight);
  // Neck: light face, grey shading on the right, black edges.
  m.box(53, 154, 130, 163, kMonitorLight);
  m.box(120, 154, 129, 163, kMonitorGrey);
  // The edges end at 164 so that, with the end point left out, they cover the neck's last row,
  // 163.
  m.line(53, 154, 53, 164, kMonitorBlack);
  m.line(130, 154, 130, 164, kMonitorBlack);
  // Base: light face, white top edge, grey bottom and right edges.
  m.box(36, 164, 146, 169, kMonitorLight);
  m.line(36, 164, 147, 164, kMonitorWhite);
  m.line(36, 164, 36, 170, kMonitorWhite);
  m.line(36, 169, 147, 169, kMonitorGrey);
  m.line(146, 165, 146, 170, kMonitorGrey);
}

void DrawTabStrip(PixelSurface& strip, const SystemColors& c, TabLabel* labels, int count, int s) {
  // Two captions are needed to find the pitch; an out-of-range selection draws nothing.
  if (count < 2 || s < 0 || s >= count) return;
  // Tab i spans L + P*i to L + P*(i + 1). For example, captions at 10 and 70 give L = 8 and P =
  // 60, so tab 1 runs from 68 to 128.
  const int L = labels[0].left - 2;
  const int P = labels[1].left - labels[0].left;
  // This is measured from the selected caption before it is moved. Other tabs start at row T; the
  // selected tab starts at T - 2.
  const int T = labels[s].top - 3;
  const int H = strip.height();
  const int W = strip.width();
  // The face colour wipes the whole area, from 5 pixels left of and above the first tab down to
  // two rows below the strip, so no earlier drawing shows through.
  FillBox(strip, L - 5, T - 5, W + 5, H + 2, c.buttonFace);
  for (int i = 0; i < count; ++i) {
    if (i == s) continue;
    labels[i].top = labels[s].top;
    const int x0 = L + P * i, x1 = x0 + P;
    Line(strip, x0 + 2, T, x1 - 2, T, c.highlight3d);
    Line(strip, x0 + 2, T + 1, x1 - 2, T + 1, c.light3d);
    Line(strip, x0, T + 2, x0, H, c.highlight3d);
    Line(strip, x0 + 1, T + 2, x0 + 1, H, c.light3d);
    strip.set(x0 + 1, T + 1, c.highlight3d);
    Line(strip, x1 - 2, T + 2, x1 - 2, H, c.buttonShadow);
    Line(strip, x1 - 1, T + 2, x1 - 1, H, c.darkShadow3d);
    strip.set(x1 - 2, T + 1, c.darkShadow3d);
  }
  labels[s].top -= 2;
  const int x0 = L + P * s, x1 = x0 + P;
  // A face-coloured band over rows H and H + 1, two pixels wider on the left and one on the right,
  // opens the selected tab at the bottom.
  FillBox(strip, x0 - 2, H, x1 + 1, H + 1, c.buttonFace);
  Line(strip, x0, T - 2, x1, T - 2, c.highlight3d);
  Line(strip, x0, T - 1, x1, T - 1, c.light3d);
  Line(strip, x0 - 2, T, x0 - 2, H + 1, c.highlight3d);
  Line(strip, x0 - 1, T, x0 - 1, H + 1, c.light3d);
  strip.set(x0 - 1, T - 1, c.highlight3d);
  Line(strip, x1, T, x1, H + 1, c.buttonShadow);
  Line(strip, x1 + 1, T, x1 + 1, H + 1, c.darkShadow3d);
  strip.set(x1, T - 1, c.darkShadow3d);
}

}  // namespace lumadex::config
