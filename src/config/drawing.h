// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The configuration window's two drawings, the monitor around the pane and
// the tab strip, as pixel rules on any surface. Lines leave out their end
// point; a filled box covers both of its corners. The window gives a surface
// over a kept image and the system colours from its palette.
#pragma once

#include <cstdint>

namespace lumadex::config {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class PixelSurface {
 public:
  virtual ~PixelSurface() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Sets one pixel; points outside the surface are ignored.
  virtual void set(int x, int y, Rgb c) = 0;
};

// A filled box between two corners, both included.
void FillBox(PixelSurface& s, int x0, int y0, int x1, int y1, Rgb c);
// A horizontal or vertical line from (x0, y0) up to but not including (x1, y1).
void Line(PixelSurface& s, int x0, int y0, int x1, int y1, Rgb c);

// The desktop theme's colours that the drawings use.
struct SystemColors {
  Rgb buttonFace;
  Rgb highlight3d;
  Rgb light3d;
  Rgb buttonShadow;
  Rgb darkShadow3d;
};

// The monitor's own colours, the same under every theme.
inline constexpr Rgb kMonitorWhite{255, 255, 255};
inline constexpr Rgb kMonitorGrey{128, 128, 128};
inline constexpr Rgb kMonitorLight{192, 192, 192};
inline constexpr Rgb kMonitorBlack{0, 0, 0};
inline constexpr Rgb kPowerLight{0, 255, 0};

// The monitor picture with its top-left corner at (x, y): cabinet, dithered
// bevel, screen, buttons with the power light, neck and base.
void DrawMonitor(PixelSurface& s, int x, int y);

// A tab caption's place on the strip.
struct TabLabel {
  int left = 0;
  int top = 0;
};

// Draws `count` tabs on the strip with tab `selected` raised and open at
// the bottom. The tab pitch comes from the first two captions' left edges.
// Moves the captions: every other caption to the selected one's top edge,
// the selected one 2 pixels higher, so the strip must be drawn once per
// page change.
void DrawTabStrip(PixelSurface& strip, const SystemColors& colors, TabLabel* labels, int count, int selected);

}  // namespace lumadex::config
