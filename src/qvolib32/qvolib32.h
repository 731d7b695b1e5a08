// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The sixteen transition routines by name, each with its arguments in the
// order the painter passes them. Each paints `hbm` at (x, y) into `hdc`,
// animated, showing every frame through `hwnd`, and returns when the target
// holds the complete picture on the background colour `back` over the
// paint area aw x ah. They run their step machine to the end without
// pausing between frames: the pace is the frame sink's. The window drives
// the same step machines itself (startEffect) on its own frame clock.
//
// Arguments named `zero` are always passed as 0 and are not used. `target`
// is 1 for the full screen and 2 for a hosted preview; the effects size
// themselves from the area, so it does not change the look. Every routine
// returns the number of frames it showed.
#pragma once

#include <cstdint>

#include "qvolib32/surface.h"

namespace lumadex::qvo {

using std::int32_t;

int32_t PaintBitmap(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                    SourcePicture hbm, int32_t zero, int32_t zero2, int32_t aw, int32_t ah,
                    int32_t back, FrameSink& hwnd);

// Bands `step` lines thick; n is the band count (made even by the caller).
int32_t PaintBitmapHStripe(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                           SourcePicture hbm, int32_t zero, int32_t step, int32_t aw,
                           int32_t ah, int32_t n, int32_t target, int32_t back, FrameSink& hwnd);
int32_t PaintBitmapVStripe(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                           SourcePicture hbm, int32_t zero, int32_t step, int32_t aw,
                           int32_t ah, int32_t n, int32_t target, int32_t back, FrameSink& hwnd);

int32_t PaintBitmapTop2Bottom(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                              SourcePicture hbm, int32_t zero, int32_t step, int32_t aw,
                              int32_t ah, int32_t target, int32_t back, FrameSink& hwnd);
int32_t PaintBitmapBottom2Top(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                              SourcePicture hbm, int32_t zero, int32_t step, int32_t aw,
                              int32_t ah, int32_t target, int32_t back, FrameSink& hwnd);
int32_t PaintBitmapLeft2Right(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                              SourcePicture hbm, int32_t zero, int32_t step, int32_t aw,
                              int32_t ah, int32_t target, int32_t back, FrameSink& hwnd);
int32_t PaintBitmapRight2Left(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                              SourcePicture hbm, int32_t zero, int32_t step, int32_t aw,
                              int32_t ah, int32_t target, int32_t back, FrameSink& hwnd);
int32_t PaintBitmapSpiralIn(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                            SourcePicture hbm, int32_t zero, int32_t step, int32_t aw,
                            int32_t ah, int32_t target, int32_t back, FrameSink& hwnd);

int32_t Dissolve(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                 SourcePicture hbm, int32_t zero, int32_t target, int32_t aw, int32_t ah,
                 int32_t back, FrameSink& hwnd);

// Slats `blind` lines thick; n is the number of the last slat (count less one).
int32_t PaintBitmapVenHoriz(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                            SourcePicture hbm, int32_t n, int32_t blind, int32_t aw,
                            int32_t ah, int32_t target, int32_t back, FrameSink& hwnd);
int32_t PaintBitmapVenVertical(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                               SourcePicture hbm, int32_t n, int32_t blind, int32_t aw,
                               int32_t ah, int32_t target, int32_t back, FrameSink& hwnd);

int32_t PaintBitmapCenterOutVert(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                                 SourcePicture hbm, int32_t aw, int32_t ah, int32_t zero,
                                 int32_t step, int32_t target, int32_t back, FrameSink& hwnd);
int32_t PaintBitmapCenterOutHoriz(TargetSurface hdc, int32_t x, int32_t y, int32_t w,
                                  int32_t h, SourcePicture hbm, int32_t aw, int32_t ah,
                                  int32_t zero, int32_t step, int32_t target, int32_t back,
                                  FrameSink& hwnd);
int32_t PaintBitmapCenterInVert(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                                SourcePicture hbm, int32_t aw, int32_t ah, int32_t zero,
                                int32_t step, int32_t target, int32_t back, FrameSink& hwnd);
int32_t PaintBitmapCenterInHoriz(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                                 SourcePicture hbm, int32_t aw, int32_t ah, int32_t zero,
                                 int32_t step, int32_t target, int32_t back, FrameSink& hwnd);

// n is the number of drops, about one for every ten lines of the area.
int32_t PaintBitmapDropPaint(TargetSurface hdc, int32_t x, int32_t y, int32_t w, int32_t h,
                             int32_t target, SourcePicture hbm, int32_t aw, int32_t ah,
                             int32_t n, int32_t back, FrameSink& hwnd);

}  // namespace lumadex::qvo
