// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "qvolib32/surface.h"

namespace lumadex::qvo {
namespace {

std::int64_t area(const Rect& r) { return r.empty() ? 0 : static_cast<std::int64_t>(r.w) * r.h; }

bool inside(const Rect& inner, const Rect& outer) { return intersect(inner, outer) == inner; }

// Two rectangles whose box is exactly what they cover: the same columns
// meeting or overlapping top to bottom, or the same rows side by side.
bool joinExactly(const Rect& a, const Rect& b) {
  if (a.x == b.x && a.w == b.w) return a.y <= b.bottom() && b.y <= a.bottom();
  if (a.y == b.y && a.h == b.h) return a.x <= b.right() && b.x <= a.right();
  return false;
}

}  // namespace

void DirtyParts::removeAt(int i) {
  for (int k = i + 1; k < count_; ++k) rects_[k - 1] = rects_[k];
  --count_;
}

void DirtyParts::add(const Rect& r) {
  if (r.empty()) return;
  Rect grown = r;
  // Whatever the new piece covers or extends exactly goes into it; the grown
  // piece may then extend another.
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < count_; ++i) {
      if (inside(grown, rects_[i])) return;
      if (inside(rects_[i], grown) || joinExactly(rects_[i], grown)) {
        grown = unite(grown, rects_[i]);
        removeAt(i);
        merged = true;
        break;
      }
    }
  }
  rects_[count_++] = grown;
  if (count_ > kMax) {
    // Too many pieces: merge the two whose box adds the least to them.
    int bestA = 0, bestB = 1;
    std::int64_t bestCost = INT64_MAX;
    for (int a = 0; a < count_; ++a)
      for (int b = a + 1; b < count_; ++b) {
        const std::int64_t cost = area(unite(rects_[a], rects_[b])) - area(rects_[a]) - area(rects_[b]);
        if (cost < bestCost) bestCost = cost, bestA = a, bestB = b;
      }
    const Rect both = unite(rects_[bestA], rects_[bestB]);
    removeAt(bestB);
    removeAt(bestA);
    // Back to kMax - 1 pieces: adding the merged box cannot overflow again.
    add(both);
    return;
  }
  // Pieces that together are as large as their box are sent as the box.
  std::int64_t sum = 0;
  for (int i = 0; i < count_; ++i) sum += area(rects_[i]);
  const Rect box = bounds();
  if (count_ > 1 && sum >= area(box)) {
    rects_[0] = box;
    count_ = 1;
  }
}

Rect DirtyParts::bounds() const {
  Rect box;
  for (int i = 0; i < count_; ++i) box = unite(box, rects_[i]);
  return box;
}

}  // namespace lumadex::qvo
