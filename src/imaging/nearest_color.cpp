// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/nearest_color.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace lumadex::imaging {
namespace {

constexpr int kCells = 64 * 64 * 64;

constexpr int kCellSide = 8;   // levels per cell side
constexpr int kBlockSide = 32; // levels per block side: 4 x 4 x 4 cells
constexpr int kBlocksPerAxis = (256 + 2 * NearestColor::kReach) / kBlockSide;

// Squared distances from a palette level v to [lo, hi] on one axis, and to
// the interval's farther end.
inline int NearAxis(int v, int lo, int hi) {
  const int d = std::max(std::max(lo - v, v - hi), 0);
  return d * d;
}
inline int FarAxis(int v, int lo, int hi) {
  const int d = std::max(v - lo, hi - v);
  return d * d;
}

// The entries (from `from`, in index order) that can be nearest to some
// colour of the box with corner lo and the given side: those whose nearest
// point of the box is no farther than the closest of all entries' farthest
// points. `keep` stores one.
template <typename Keep>
void BoxCandidates(const std::vector<Rgb>& palette, const int lo[3], int side,
                   const std::uint8_t* from, int n, Keep keep) {
  int nearest[256];
  int closestFar = std::numeric_limits<int>::max();
  const int hi[3] = {lo[0] + side - 1, lo[1] + side - 1, lo[2] + side - 1};
  for (int k = 0; k < n; ++k) {
    const Rgb& p = palette[from[k]];
    nearest[k] = NearAxis(p.r, lo[0], hi[0]) + NearAxis(p.g, lo[1], hi[1]) + NearAxis(p.b, lo[2], hi[2]);
    closestFar = std::min(closestFar,
                          FarAxis(p.r, lo[0], hi[0]) + FarAxis(p.g, lo[1], hi[1]) + FarAxis(p.b, lo[2], hi[2]));
  }
  for (int k = 0; k < n; ++k) {
    if (nearest[k] <= closestFar) keep(from[k]);
  }
}

}  // namespace

NearestColor::NearestColor(std::span<const Rgb> palette)
    : palette_(palette.begin(), palette.end()),
      cells_(kCells),
      blockFirst_(kBlocksPerAxis * kBlocksPerAxis * kBlocksPerAxis, -1),
      blockCount_(blockFirst_.size(), 0) {
  assert(!palette_.empty() && palette_.size() <= 256);
}

// A cell's candidates are found among those of the block around it, which
// are found once among the whole palette: two short searches instead of one
// long one per cell.
void NearestColor::FillCell(int cell) {
  const int cr = cell >> 12, cg = (cell >> 6) & 63, cb = cell & 63;
  const int per = kBlockSide / kCellSide;
  const int block = ((cr / per) * kBlocksPerAxis + cg / per) * kBlocksPerAxis + cb / per;
  if (blockFirst_[block] < 0) {
    std::uint8_t all[256];
    const int n = static_cast<int>(palette_.size());
    for (int i = 0; i < n; ++i) all[i] = static_cast<std::uint8_t>(i);
    const int lo[3] = {(cr / per) * kBlockSide - kReach, (cg / per) * kBlockSide - kReach,
                       (cb / per) * kBlockSide - kReach};
    blockFirst_[block] = static_cast<std::int32_t>(blockCandidates_.size());
    BoxCandidates(palette_, lo, kBlockSide, all, n,
                  [this](std::uint8_t i) { blockCandidates_.push_back(i); });
    blockCount_[block] = static_cast<std::uint16_t>(blockCandidates_.size() - blockFirst_[block]);
  }
  const int lo[3] = {cr * kCellSide - kReach, cg * kCellSide - kReach, cb * kCellSide - kReach};
  const std::size_t first = candidates_.size();
  BoxCandidates(palette_, lo, kCellSide, blockCandidates_.data() + blockFirst_[block],
                blockCount_[block], [this](std::uint8_t i) {
                  const Rgb& c = palette_[i];
                  candidates_.push_back(Candidate{i, c.r, c.g, c.b});
                });
  const std::size_t count = candidates_.size() - first;
  if (count > 1) {
    while ((candidates_.size() - first) % 4 != 0) candidates_.push_back(candidates_.back());
  }
  cells_[cell].first = static_cast<std::int32_t>(first);
  cells_[cell].count = static_cast<std::int32_t>(candidates_.size() - first);
}

}  // namespace lumadex::imaging
