// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The effects behind the painters. Each is made from the paint area (which
// starts at 0, 0) and the arguments it uses; the canvas supplies the
// picture. Every effect reveals the whole area by its last frame.
#pragma once

#include <cstdint>
#include <memory>

#include "qvolib32/transition.h"

namespace lumadex::qvo {

// Which way the lines of a line effect run: Rows are horizontal lines
// stacked top to bottom, Columns vertical lines from left to right.
enum class Axis { Rows, Columns };

// The whole picture in one frame.
std::unique_ptr<Effect> makeWholePicture();

// A blind: bands `step` lines thick appear one at a time, every other band
// from the start first, then the ones in between. `count` is the number of
// bands the caller reckons with and sets the pace.
std::unique_ptr<Effect> makeBlind(Axis axis, const Rect& area, int step, int count);

// A wipe in chunks of `step` lines, from the start of the axis to its end
// or backwards.
std::unique_ptr<Effect> makeWipe(Axis axis, bool backwards, const Rect& area, int step);

// A venetian blind: slats `slat` lines thick all open together, one line of
// each slat after the other. `lastSlat` (the slat count less one, as the
// caller works it out) sets the pace.
std::unique_ptr<Effect> makeVenetian(Axis axis, const Rect& area, int slat, int lastSlat);

// Grows from the middle line of the axis out to both edges, or from both
// edges in to the middle, in chunks of `step` lines.
std::unique_ptr<Effect> makeCentre(Axis axis, bool outward, const Rect& area, int step);

// Cells `step` pixels square laid along a spiral from the outer edge, clockwise
// from the top-left corner, to the middle.
std::unique_ptr<Effect> makeSpiralIn(const Rect& area, int step);

// Small cells appear in random order.
std::unique_ptr<Effect> makeDissolve(const Rect& area, std::uint32_t seed);

// Paint runs down the area in narrow drips that start at random moments and
// speed up as they fall. `count` (about one drop per ten lines) sets the pace.
std::unique_ptr<Effect> makeDropPaint(const Rect& area, int count, std::uint32_t seed);

// The side of square cells, at least `wanted`, that keeps the number of cells
// covering the area within maxCells.
int cellSide(const Rect& area, int wanted, long long maxCells);

// A small fast generator for the effects' random looks: the same seed gives
// the same sequence.
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // A number from 0 to bound - 1 (bound > 0).
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }

 private:
  std::uint64_t state_;
};

}  // namespace lumadex::qvo
