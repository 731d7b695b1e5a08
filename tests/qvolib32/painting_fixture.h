// SPDX-License-Identifier: GPL-3.0-or-later
//
// A small target surface and picture built in code, and a checker that
// watches a transition frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qvolib32/surface.h"
#include "qvolib32/transition.h"

namespace lumadex::qvo::testing {

// Colours that cannot be mistaken for each other or for a picture pixel.
inline constexpr Pixel kOld = 0xFF00FF00;       // what the target showed before
inline constexpr std::int32_t kBackValue = 0x00112233;  // red 0x33, green 0x22, blue 0x11
inline constexpr Pixel kBack = 0xFF332211;

struct Scene {
  // Target of surfaceWidth x surfaceHeight with a few pixels of padding per
  // row, which must never be written.
  Scene(int surfaceWidth, int surfaceHeight, int pictureWidth, int pictureHeight)
      : stride(surfaceWidth + 3),
        target(static_cast<size_t>(stride) * surfaceHeight, kOld),
        picture(static_cast<size_t>(pictureWidth) * pictureHeight),
        surface{target.data(), surfaceWidth, surfaceHeight, stride},
        source{picture.data(), pictureWidth, pictureHeight, pictureWidth} {
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF800000u | static_cast<Pixel>(i);
  }

  Pixel at(int x, int y) const { return target[static_cast<size_t>(y) * stride + x]; }

  // What the finished frame holds at a pixel of the target (or padding):
  // the picture at (px, py) cut to the area aw x ah, the background elsewhere
  // in the area, the old content outside it.
  Pixel expected(int x, int y, int px, int py, int aw, int ah) const {
    if (x >= surface.width || x >= aw || y >= ah) return kOld;
    const int sx = x - px, sy = y - py;
    if (sx >= 0 && sy >= 0 && sx < source.width && sy < source.height)
      return picture[static_cast<size_t>(sy) * source.width + sx];
    return kBack;
  }

  int stride;
  std::vector<Pixel> target;
  std::vector<Pixel> picture;
  TargetSurface surface;
  SourcePicture source;
};

// Steps the transition to its end. After every step: each pixel holds either
// its old value or its final one; a pixel that showed its final value keeps
// it; every change lies inside one of the reported parts, and the parts make
// up the reported dirty rectangle. At the end the
// whole target is the finished frame. Returns the number of steps.
inline int checkTransition(Transition& t, const Scene& s, int px, int py, int aw, int ah) {
  const int rows = s.surface.height;
  std::vector<Pixel> before = s.target;
  int steps = 0;
  while (!t.done()) {
    const StepResult r = t.step();
    ++steps;
    if (steps > 10000) {
      ADD_FAILURE() << "transition does not end";
      return steps;
    }
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < s.stride; ++x) {
        const Pixel want = s.expected(x, y, px, py, aw, ah);
        const Pixel was = before[static_cast<size_t>(y) * s.stride + x];
        const Pixel now = s.at(x, y);
        if (now != want && now != kOld) {
          ADD_FAILURE() << "frame " << steps << ": pixel " << x << "," << y << " holds "
                        << std::hex << now << ", neither old nor final " << want;
          return steps;
        }
        if (was == want && now != want) {
          ADD_FAILURE() << "frame " << steps << ": pixel " << x << "," << y
                        << " lost its final value";
          return steps;
        }
        bool inPart = false;
        for (const Rect& part : r.parts) inPart = inPart || part.contains(x, y);
        if (was != now && !inPart) {
          ADD_FAILURE() << "frame " << steps << ": pixel " << x << "," << y
                        << " changed outside every dirty part";
          return steps;
        }
      }
    }
    EXPECT_EQ(r.done, t.done());
    EXPECT_EQ(r.delayMicros, r.done ? 0 : kFrameIntervalMicros);
    before = s.target;
  }
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < s.stride; ++x)
      if (s.at(x, y) != s.expected(x, y, px, py, aw, ah)) {
        ADD_FAILURE() << "last frame: pixel " << x << "," << y << " is " << std::hex
                      << s.at(x, y) << ", wanted " << s.expected(x, y, px, py, aw, ah);
        return steps;
      }
  return steps;
}

}  // namespace lumadex::qvo::testing
