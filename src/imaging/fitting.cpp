// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/fitting.h"

#include <algorithm>
#include <cmath>

namespace lumadex::imaging {
namespace {

// round() of the rules: to the nearest whole number, halves to even; kept
// inside 16 bits.
Int16 round16(double v) { return narrow16(static_cast<long long>(roundHalfEven(v))); }

}  // namespace

Size16 ProportionalSize(int pw, int ph, Int16 bw, Int16 bh, bool stretch) {
  if (stretch || pw <= 0 || ph <= 0 || bh == 0) return {bw, bh};
  // Both ratios in single precision, as the sizes were always computed.
  float aspect = singleRatio(pw, ph);
  float box = singleRatio(bw, bh);
  if (box > aspect) return {round16(static_cast<float>(bh) * aspect), bh};
  return {bw, round16(static_cast<float>(bw) / aspect)};
}

FitResult ComputeFitSize(const FitEntry& e, const FitDefaults& d, Int16 sw, Int16 sh) {
  FitResult r;
  Int16 boxW, boxH;
  if (e.resizeMethod == 3) {
    bool small = e.width < d.thresholdWidth || e.height < d.thresholdHeight;
    const FitClassDefaults& c = small ? d.small : d.large;
    if (c.method == 2) return r;
    r.stretch = c.method;
    boxW = c.target == 1 ? c.width : sw;
    boxH = c.target == 1 ? c.height : sh;
  } else {
    if (e.resizeMethod != 0 && e.resizeMethod != 1) return r;
    r.stretch = e.resizeMethod;
    boxW = e.resizeTarget == 1 ? e.fixedWidth : sw;
    boxH = e.resizeTarget == 1 ? e.fixedHeight : sh;
  }
  r.resize = true;
  if (r.stretch != 0 || (boxW == e.width && boxH == e.height)) {
    r.width = boxW;
    r.height = boxH;
    return r;
  }
  Size16 s = ProportionalSize(e.width, e.height, boxW, boxH, false);
  r.width = s.width;
  r.height = s.height;
  return r;
}

Size16 WithinPixelBudget(int width, int height, std::uint64_t maxPixels) {
  if (width <= 0 || height <= 0) return {narrow16(width), narrow16(height)};
  const std::uint64_t w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
  if (w * h <= maxPixels) return {narrow16(width), narrow16(height)};
  const double scale = std::sqrt(static_cast<double>(std::max<std::uint64_t>(maxPixels, 1)) / static_cast<double>(w * h));
  long long nw = std::max(1LL, static_cast<long long>(static_cast<double>(w) * scale));
  long long nh = std::max(1LL, static_cast<long long>(static_cast<double>(h) * scale));
  // The square root can land a pixel over; take it off the longer side.
  while (static_cast<std::uint64_t>(nw) * static_cast<std::uint64_t>(nh) > maxPixels && (nw > 1 || nh > 1)) {
    if (nw >= nh) --nw;
    else --nh;
  }
  return {narrow16(nw), narrow16(nh)};
}

Int16 FitStatus(const FitEntry& e, const FitDefaults& d) {
  const bool t = e.tiled != 0;
  if (e.resizeMethod == 0 || e.resizeMethod == 1) return t ? 5 : 2;
  if (e.resizeMethod == 2 || (e.resizeMethod == 3 && d.small.method == 2 && d.large.method == 2)) return t ? 1 : 3;
  if (e.width == 0) return 4;
  // Large only when above the threshold on both axes (the resize rule calls
  // a picture on the threshold large; the status has always differed there).
  bool large = e.width > d.thresholdWidth && e.height > d.thresholdHeight;
  if (e.resizeMethod == 3) {
    bool resized = (large ? d.large.method : d.small.method) != 2;
    if (resized) return t ? 5 : 2;
    return t ? 1 : 3;
  }
  if (large && d.large.method == 2) return t ? 1 : 3;
  return 4;
}

}  // namespace lumadex::imaging
