// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/display_colors.h"

#include "imaging/color_reduce.h"
#include "imaging/palettes.h"

namespace lumadex::imaging {

bool NeedsDisplayReduction(Int16 displayDepth, int pictureDepth) {
  return displayDepth < 15 && pictureDepth > displayDepth;
}

int DisplayColorCount(Int16 displayDepth) {
  if (displayDepth <= 0) return 2;
  if (displayDepth >= 8) return 236;
  const int n = 1 << displayDepth;
  return n == 256 ? 236 : n;
}

DisplayReduction ReduceToDisplayColors(const Image& working, Int16 displayDepth,
                                       const DecodeProgress& callback) {
  DisplayReduction out;
  if (!NeedsDisplayReduction(displayDepth, working.colorDepth)) {
    out.picture = working;
    return out;
  }
  const int n = DisplayColorCount(displayDepth);
  ReduceOptions options;
  options.choosePalette = n != 16;
  Result<Image> reduced = ImageError::kBrokenOff;
  if (callback.callback) {
    reduced = ReduceColors(working, n, options, callback);
    if (!reduced.ok() || reduced->colorDepth > displayDepth) {
      out.redonePlain = true;
      options.choosePalette = true;
      reduced = ImageError::kBrokenOff;
    }
  }
  if (!reduced.ok()) {
    reduced = ReduceColors(working, n, options);
    // A 16-colour reduction that fails with the switch off runs once more
    // with it on.
    if (!reduced.ok() && !options.choosePalette) {
      options.choosePalette = true;
      reduced = ReduceColors(working, n, options);
    }
  }
  if (!reduced.ok()) {
    // Passed over: the working picture stays as it was.
    out.picture = working;
    return out;
  }
  out.picture = n == 236 ? AddSystemColors(reduced.value()) : std::move(reduced).value();
  return out;
}

}  // namespace lumadex::imaging
