// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The effects made of square cells: the spiral and the dissolve. Both lay
// their cells out once at the start, so a frame only copies its own cells.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "qvolib32/effects.h"

namespace lumadex::qvo {
namespace {

// Enough cells for a fine grain at full screen, few enough that laying them
// out stays cheap and small.
constexpr long long kMaxSpiralCells = 1LL << 20;
constexpr long long kMaxDissolveCells = 1LL << 18;

long long ceilDiv(long long a, long long b) { return (a + b - 1) / b; }

// Cells numbered row by row over a grid of columns x rows; the order in which
// they appear is a list of those numbers.
class CellEffect final : public PieceEffect {
 public:
  CellEffect(const Rect& area, int side, int columns, std::vector<std::uint32_t> order, int frames)
      : PieceEffect(static_cast<long long>(order.size()), frames), area_(area), side_(side),
        columns_(columns), order_(std::move(order)) {}

 protected:
  Rect piece(long long i) const override {
    const std::uint32_t cell = order_[static_cast<size_t>(i)];
    const int cx = static_cast<int>(cell % static_cast<std::uint32_t>(columns_));
    const int cy = static_cast<int>(cell / static_cast<std::uint32_t>(columns_));
    return {area_.x + cx * side_, area_.y + cy * side_, side_, side_};
  }

 private:
  Rect area_;
  int side_;
  int columns_;
  std::vector<std::uint32_t> order_;
};

// The cells of a columns x rows grid along a clockwise spiral from the
// top-left corner inward: top edge, right edge, bottom edge, left edge, then
// the next ring.
std::vector<std::uint32_t> spiralOrder(int columns, int rows) {
  std::vector<std::uint32_t> order;
  order.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  auto at = [columns](int x, int y) { return static_cast<std::uint32_t>(y * columns + x); };
  int left = 0, top = 0, right = columns - 1, bottom = rows - 1;
  while (left <= right && top <= bottom) {
    for (int x = left; x <= right; ++x) order.push_back(at(x, top));
    for (int y = top + 1; y <= bottom; ++y) order.push_back(at(right, y));
    if (top < bottom)
      for (int x = right - 1; x >= left; --x) order.push_back(at(x, bottom));
    if (left < right)
      for (int y = bottom - 1; y > top; --y) order.push_back(at(left, y));
    ++left, ++top, --right, --bottom;
  }
  return order;
}

}  // namespace

std::uint64_t SplitMix::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int cellSide(const Rect& area, int wanted, long long maxCells) {
  int side = std::max(1, wanted);
  while (ceilDiv(area.w, side) * ceilDiv(area.h, side) > maxCells) ++side;
  return side;
}

std::unique_ptr<Effect> makeSpiralIn(const Rect& area, int step) {
  const int side = cellSide(area, std::min(step, std::max(1, std::max(area.w, area.h))),
                            kMaxSpiralCells);
  const int columns = static_cast<int>(ceilDiv(area.w, side));
  const int rows = static_cast<int>(ceilDiv(area.h, side));
  // One ring of the spiral is four edges; that sets the pace.
  const long long rings = (std::min(columns, rows) + 1) / 2;
  return std::make_unique<CellEffect>(area, side, columns, spiralOrder(columns, rows),
                                      frameBudget(4 * rings));
}

std::unique_ptr<Effect> makeDissolve(const Rect& area, std::uint32_t seed) {
  const int side = cellSide(area, 1, kMaxDissolveCells);
  const int columns = static_cast<int>(ceilDiv(area.w, side));
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(ceilDiv(area.h, side));
  std::vector<std::uint32_t> order(cells);
  std::iota(order.begin(), order.end(), 0u);
  // Fisher-Yates with our own generator, so a seed gives the same dissolve
  // whichever standard library the program is built with.
  SplitMix random(seed);
  for (size_t i = cells; i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
  return std::make_unique<CellEffect>(area, side, columns, std::move(order), kPlainFrames);
}

}  // namespace lumadex::qvo
