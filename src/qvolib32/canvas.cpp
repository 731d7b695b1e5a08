// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "qvolib32/canvas.h"

#include <algorithm>
#include <cstring>

namespace lumadex::qvo {
namespace {

// Clamps a 64-bit coordinate into int range; everything past the area is cut
// away afterwards, so only the side of the area it lies on matters.
int clampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
}

}  // namespace

Canvas::Canvas(TargetSurface target, SourcePicture source, const Placement& p)
    : target_(target), source_(source), background_(pixelFromColorValue(p.background)) {
  if (target_.pixels == nullptr) target_ = {};
  area_ = intersect({0, 0, std::max(0, p.areaWidth), std::max(0, p.areaHeight)},
                    target_.bounds());

  // The caller's size and the source's own size should agree; never read
  // beyond the smaller of them.
  const long long w = source_.pixels ? std::min<long long>(p.width, source_.width) : 0;
  const long long h = source_.pixels ? std::min<long long>(p.height, source_.height) : 0;
  if (w <= 0 || h <= 0) return;
  const long long x0 = std::max<long long>(p.x, area_.x);
  const long long y0 = std::max<long long>(p.y, area_.y);
  const long long x1 = std::min<long long>(static_cast<long long>(p.x) + w, area_.right());
  const long long y1 = std::min<long long>(static_cast<long long>(p.y) + h, area_.bottom());
  if (x1 <= x0 || y1 <= y0) return;
  picture_ = {clampToInt(x0), clampToInt(y0), clampToInt(x1 - x0), clampToInt(y1 - y0)};
  sourceX_ = static_cast<int>(x0 - p.x);
  sourceY_ = static_cast<int>(y0 - p.y);
}

void Canvas::reveal(const Rect& r) {
  const Rect c = intersect(r, area_);
  if (c.empty()) return;
  dirty_.add(c);

  // Columns of c that the picture covers; outside them the background shows.
  const int px0 = std::max(c.x, picture_.x);
  const int px1 = std::min(c.right(), picture_.right());
  const bool picColumns = !picture_.empty() && px0 < px1;
  for (int y = c.y; y < c.bottom(); ++y) {
    Pixel* dst = target_.row(y);
    if (picColumns && y >= picture_.y && y < picture_.bottom()) {
      std::fill(dst + c.x, dst + px0, background_);
      const Pixel* src = source_.row(y - picture_.y + sourceY_) + (px0 - picture_.x + sourceX_);
      std::memcpy(dst + px0, src, static_cast<size_t>(px1 - px0) * sizeof(Pixel));
      std::fill(dst + px1, dst + c.right(), background_);
    } else {
      std::fill(dst + c.x, dst + c.right(), background_);
    }
  }
}

DirtyParts Canvas::takeDirty() {
  DirtyParts d = dirty_;
  dirty_.clear();
  return d;
}

}  // namespace lumadex::qvo
