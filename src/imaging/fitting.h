// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The fitting rules: how large a picture is shown (its own size, the
// screen's, or a fixed size; proportional or stretched; per entry or by the
// queue's defaults chosen by a size threshold), and the fit status shown
// beside every queue entry.
#pragma once

#include <cstdint>

#include "common/numeric.h"

namespace lumadex::imaging {

// The entry's fields that the rules read.
struct FitEntry {
  Int16 resizeMethod = 3;  // 0 proportional, 1 stretch, 2 none, 3 queue defaults
  Int16 resizeTarget = 0;  // 1: the fixed size; else the screen size
  Int16 fixedWidth = 0;
  Int16 fixedHeight = 0;
  Int16 width = 0;   // the full picture's size; 0 until known
  Int16 height = 0;
  Int16 tiled = 0;
};

// The queue's defaults for pictures below and above the threshold.
struct FitClassDefaults {
  Int16 method = 0;  // 0 proportional, 1 stretch, 2 none
  Int16 target = 0;  // 1: the fixed size; else the screen size
  Int16 width = 0;
  Int16 height = 0;
};

struct FitDefaults {
  Int16 thresholdWidth = 0;
  Int16 thresholdHeight = 0;
  FitClassDefaults small;
  FitClassDefaults large;
};

struct FitResult {
  bool resize = false;
  Int16 width = 0;
  Int16 height = 0;
  Int16 stretch = 0;  // 0 proportional, non-zero stretched
};

// The size a picture is fitted to, from its entry, the queue's defaults and
// the screen size.
FitResult ComputeFitSize(const FitEntry& e, const FitDefaults& d, Int16 screenWidth, Int16 screenHeight);

// The size a w x h picture takes when fitted into a box: the box itself when
// stretched; else the largest size with the picture's proportions.
struct Size16 {
  Int16 width = 0;
  Int16 height = 0;
  friend bool operator==(const Size16&, const Size16&) = default;
};
Size16 ProportionalSize(int pictureWidth, int pictureHeight, Int16 boxWidth, Int16 boxHeight, bool stretch);

// The fitted size is held to the pixel budget that decoding has: a box of
// width x height is shrunk, keeping its proportions, until it holds at most
// `maxPixels` pixels (each side truncated, at least 1). A box within the
// budget comes back as it is. So an entry asking for a stretch to
// 32767 x 32767 costs no more memory than the largest picture that decodes.
Size16 WithinPixelBudget(int width, int height, std::uint64_t maxPixels);

// 1 tiled at its own size, 2 single and resized, 3 single at its own size,
// 4 not yet known, 5 tiled and resized.
Int16 FitStatus(const FitEntry& e, const FitDefaults& d);

}  // namespace lumadex::imaging
