// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/nearest_color.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace lumadex::imaging {
namespace {

constexpr int kCells = 32 * 32 * 32;

// Squared distance from v to the interval [lo, hi] on one axis, and to the
// interval's farther end.
int NearAxis(int v, int lo, int hi) {
  const int d = v < lo ? lo - v : (v > hi ? v - hi : 0);
  return d * d;
}
int FarAxis(int v, int lo, int hi) {
  const int d = std::max(v - lo, hi - v);
  return d * d;
}

}  // namespace

NearestColor::NearestColor(std::span<const Rgb> palette)
    : palette_(palette.begin(), palette.end()), first_(kCells, -1), count_(kCells, 0) {
  assert(!palette_.empty() && palette_.size() <= 256);
}

void NearestColor::FillCell(int cell) {
  const int r0 = (cell >> 10) << 3, g0 = ((cell >> 5) & 31) << 3, b0 = (cell & 31) << 3;
  const int n = static_cast<int>(palette_.size());
  int nearest[256];
  int closestFar = std::numeric_limits<int>::max();
  for (int i = 0; i < n; ++i) {
    const Rgb& p = palette_[i];
    nearest[i] = NearAxis(p.r, r0, r0 + 7) + NearAxis(p.g, g0, g0 + 7) + NearAxis(p.b, b0, b0 + 7);
    const int far = FarAxis(p.r, r0, r0 + 7) + FarAxis(p.g, g0, g0 + 7) + FarAxis(p.b, b0, b0 + 7);
    closestFar = std::min(closestFar, far);
  }
  first_[cell] = static_cast<std::int32_t>(candidates_.size());
  for (int i = 0; i < n; ++i) {
    if (nearest[i] <= closestFar) candidates_.push_back(static_cast<std::uint8_t>(i));
  }
  count_[cell] = static_cast<std::uint16_t>(candidates_.size() - static_cast<std::size_t>(first_[cell]));
}

}  // namespace lumadex::imaging
