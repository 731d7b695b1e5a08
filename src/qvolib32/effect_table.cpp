// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "qvolib32/effect_table.h"

#include <array>

#include "qvolib32/effects.h"

namespace lumadex::qvo {
namespace {

using A = EffectArgs;

// Each entry's number equals its index, so startEffect finds an effect by indexing with its
// number. The makers are capture-less lambdas, which convert to the plain function pointer the
// entry holds and let the whole table be constexpr.
constexpr std::array<EffectEntry, kEffectCount> kTable{{
    {0, "PaintBitmap", 12, [](const Rect&, const A&) { return makeWholePicture(); }},
    {1, "PaintBitmapHStripe", 14,
     [](const Rect& r, const A& a) { return makeBlind(Axis::Rows, r, a.step, a.count); }},
    {2, "PaintBitmapVStripe", 14,
     [](const Rect& r, const A& a) { return makeBlind(Axis::Columns, r, a.step, a.count); }},
    {3, "PaintBitmapTop2Bottom", 13,
     [](const Rect& r, const A& a) { return makeWipe(Axis::Rows, false, r, a.step); }},
    {4, "PaintBitmapBottom2Top", 13,
     [](const Rect& r, const A& a) { return makeWipe(Axis::Rows, true, r, a.step); }},
    {5, "PaintBitmapLeft2Right", 13,
     [](const Rect& r, const A& a) { return makeWipe(Axis::Columns, false, r, a.step); }},
    {6, "PaintBitmapRight2Left", 13,
     [](const Rect& r, const A& a) { return makeWipe(Axis::Columns, true, r, a.step); }},
    {7, "PaintBitmapSpiralIn", 13,
     [](const Rect& r, const A& a) { return makeSpiralIn(r, a.step); }},
    {8, "Dissolve", 12, [](const Rect& r, const A& a) { return makeDissolve(r, a.seed); }},
    {9, "PaintBitmapVenHoriz", 13,
     [](const Rect& r, const A& a) { return makeVenetian(Axis::Rows, r, a.step, a.count); }},
    {10, "PaintBitmapVenVertical", 13,
     [](const Rect& r, const A& a) { return makeVenetian(Axis::Columns, r, a.step, a.count); }},
    // "Vertical" names the line the picture opens from: a vertical middle
    // line moving sideways, as the vertical blind is made of vertical bands.
    {11, "PaintBitmapCenterOutVert", 13,
     [](const Rect& r, const A& a) { return makeCentre(Axis::Columns, true, r, a.step); }},
    {12, "PaintBitmapCenterOutHoriz", 13,
     [](const Rect& r, const A& a) { return makeCentre(Axis::Rows, true, r, a.step); }},
    {13, "PaintBitmapCenterInVert", 13,
     [](const Rect& r, const A& a) { return makeCentre(Axis::Columns, false, r, a.step); }},
    {14, "PaintBitmapCenterInHoriz", 13,
     [](const Rect& r, const A& a) { return makeCentre(Axis::Rows, false, r, a.step); }},
    {15, "PaintBitmapDropPaint", 12,
     [](const Rect& r, const A& a) { return makeDropPaint(r, a.count, a.seed); }},
}};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const EffectEntry> effectTable() { return kTable; }

Transition startEffect(int number, TargetSurface target, SourcePicture picture,
                       const EffectArgs& args) {
  // A number outside the table gives a default Transition instead of indexing past the array.
  if (number < 0 || number >= kEffectCount) return {};
  // The canvas is built first because it cuts the placement's area to the target. The effect is
  // then sized to that cut area rather than to the stated areaWidth and areaHeight.
  Canvas canvas(target, picture, args.placement());
  // Each maker reads only the arguments it needs: the wipes take step, the dissolve takes seed,
  // and the blinds take step and count.
  auto effect = kTable[static_cast<size_t>(number)].make(canvas.area(), args);
  // The canvas and the effect move into the transition, which owns both from here on. The target
  // and picture views inside the canvas still point at the caller's pixels.
  return Transition(std::move(canvas), std::move(effect));
}

}  // namespace lumadex::qvo
