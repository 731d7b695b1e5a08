// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The named routines only sort their arguments into EffectArgs and run the
// effect's step machine from the table.
#include "qvolib32/qvolib32.h"

#include "qvolib32/effect_table.h"

namespace lumadex::qvo {
namespace {

// Builds the step machine for effect `number` through startEffect and drives it with runToEnd,
// which presents each frame's changed bounding box through `hwnd` and counts it. A transition that
// starts done returns 0 without calling the sink.
int32_t run(int number, TargetSurface hdc, SourcePicture hbm, const EffectArgs& args,
            FrameSink& hwnd) {
  // The transition is local and runToEnd finishes before this returns, so `hdc` and `hbm` only
  // need to outlive this call.
  Transition t = startEffect(number, hdc, hbm, args);
  return runToEnd(t, hwnd);
}

// Packs the positional values into EffectArgs by meaning. The seed stays at its default of 0, so
// every call through these named routines gives the same dissolve and drop pattern.
EffectArgs args(int32_t x, int32_t y, int32_t w, int32_t h, int32_t aw, int32_t ah,
                int32_t step, int32_t count, int32_t target, int32_t back) {
  EffectArgs a;
  a.x = x, a.y = y, a.width = w, a.height = h, a.areaWidth = aw, a.areaHeight = ah;
  a.step = step, a.count = count, a.target = target, a.background = back;
  return a;
}

}  // namespace

// Effect 0. Both unnamed arguments are ignored, and with no target parameter the target is always
// passed as 1, with step 1 and count 0.
int32_t PaintBitmap(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                    SourcePicture hbm, int32_t, int32_t, int32_t aw, int32_t ah, int32_t back,
                    FrameSink& hwnd) {
  return run(0, hdc, hbm, args(x, y, w, h, aw, ah, 1, 0, 1, back), hwnd);
}

// Effect 1: `step` goes in the step slot and the band count `n` in the count slot.
int32_t PaintBitmapHStripe(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                           SourcePicture hbm, int32_t, int32_t step, int32_t aw, int32_t ah,
                           int32_t n, int32_t target, int32_t back, FrameSink& hwnd) {
  return run(1, hdc, hbm, args(x, y, w, h, aw, ah, step, n, target, back), hwnd);
}

// Effect 2, with the same argument order and slots as the horizontal form.
int32_t PaintBitmapVStripe(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                           SourcePicture hbm, int32_t, int32_t step, int32_t aw, int32_t ah,
                           int32_t n, int32_t target, int32_t back, FrameSink& hwnd) {
  return run(2, hdc, hbm, args(x, y, w, h, aw, ah, step, n, target, back), hwnd);
}

// Effects 3 to 7 share this argument order and pass count 0; only the effect number differs
// between them.
int32_t PaintBitmapTop2Bottom(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                              SourcePicture hbm, int32_t, int32_t step, int32_t aw, int32_t ah,
                              int32_t target, int32_t back, FrameSink& hwnd) {
  return run(3, hdc, hbm, args(x, y, w, h, aw, ah, step, 0, target, back), hwnd);
}

int32_t PaintBitmapBottom2Top(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                              SourcePicture hbm, int32_t, int32_t step, int32_t aw, int32_t ah,
                              int32_t target, int32_t back, FrameSink& hwnd) {
  return run(4, hdc, hbm, args(x, y, w, h, aw, ah, step, 0, target, back), hwnd);
}

int32_t PaintBitmapLeft2Right(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                              SourcePicture hbm, int32_t, int32_t step, int32_t aw, int32_t ah,
                              int32_t target, int32_t back, FrameSink& hwnd) {
  return run(5, hdc, hbm, args(x, y, w, h, aw, ah, step, 0, target, back), hwnd);
}

int32_t PaintBitmapRight2Left(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                              SourcePicture hbm, int32_t, int32_t step, int32_t aw, int32_t ah,
                              int32_t target, int32_t back, FrameSink& hwnd) {
  return run(6, hdc, hbm, args(x, y, w, h, aw, ah, step, 0, target, back), hwnd);
}

int32_t PaintBitmapSpiralIn(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                            SourcePicture hbm, int32_t, int32_t step, int32_t aw, int32_t ah,
                            int32_t target, int32_t back, FrameSink& hwnd) {
  return run(7, hdc, hbm, args(x, y, w, h, aw, ah, step, 0, target, back), hwnd);
}

// Effect 8: `target` sits where the other routines take their step, and step is fixed at 1.
int32_t Dissolve(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                 SourcePicture hbm, int32_t, int32_t target, int32_t aw, int32_t ah,
                 int32_t back, FrameSink& hwnd) {
  return run(8, hdc, hbm, args(x, y, w, h, aw, ah, 1, 0, target, back), hwnd);
}

// Effect 9: `n` comes before `blind` in the arguments, but the blind size goes in the step slot
// and `n` in the count slot.
int32_t PaintBitmapVenHoriz(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                            SourcePicture hbm, int32_t n, int32_t blind, int32_t aw, int32_t ah,
                            int32_t target, int32_t back, FrameSink& hwnd) {
  return run(9, hdc, hbm, args(x, y, w, h, aw, ah, blind, n, target, back), hwnd);
}

int32_t PaintBitmapVenVertical(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                               SourcePicture hbm, int32_t n, int32_t blind, int32_t aw,
                               int32_t ah, int32_t target, int32_t back, FrameSink& hwnd) {
  return run(10, hdc, hbm, args(x, y, w, h, aw, ah, blind, n, target, back), hwnd);
}

// Effects 11 to 14 take the area size before the unnamed argument and `step`, unlike the routines
// above, yet fill the same EffectArgs fields.
int32_t PaintBitmapCenterOutVert(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                                 SourcePicture hbm, int32_t aw, int32_t ah, int32_t,
                                 int32_t step, int32_t target, int32_t back, FrameSink& hwnd) {
  return run(11, hdc, hbm, args(x, y, w, h, aw, ah, step, 0, target, back), hwnd);
}

int32_t PaintBitmapCenterOutHoriz(TargetSurface hdc, int32_t x, int32_t y, int32_t w,
                                  int32_t h, SourcePicture hbm, int32_t aw, int32_t ah, int32_t,
                                  int32_t step, int32_t target, int32_t back, FrameSink& hwnd) {
  return run(12, hdc, hbm, args(x, y, w, h, aw, ah, step, 0, target, back), hwnd);
}

int32_t PaintBitmapCenterInVert(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                                SourcePicture hbm, int32_t aw, int32_t ah, int32_t,
                                int32_t step, int32_t target, int32_t back, FrameSink& hwnd) {
  return run(13, hdc, hbm, args(x, y, w, h, aw, ah, step, 0, target, back), hwnd);
}

int32_t PaintBitmapCenterInHoriz(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                                 SourcePicture hbm, int32_t aw, int32_t ah, int32_t,
                                 int32_t step, int32_t target, int32_t back, FrameSink& hwnd) {
  return run(14, hdc, hbm, args(x, y, w, h, aw, ah, step, 0, target, back), hwnd);
}

// Effect 15: `target` comes before `hbm`, step is fixed at 1 and the drop count `n` goes in count.
int32_t PaintBitmapDropPaint(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                             int32_t target, SourcePicture hbm, int32_t aw, int32_t ah,
                             int32_t n, int32_t back, FrameSink& hwnd) {
  return run(15, hdc, hbm, args(x, y, w, h, aw, ah, 1, n, target, back), hwnd);
}

}  // namespace lumadex::qvo
