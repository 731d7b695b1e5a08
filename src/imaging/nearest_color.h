// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The nearest palette colour of any colour, fast. The colour space, widened
// by 128 levels beyond the cube on every side (a dither's carried error can
// lead there), is cut into 64 x 64 x 64 cells of 8 levels; the first time a
// cell is asked about, it gets the short list of palette entries that can be
// nearest to any colour inside it (every entry whose nearest point of the
// cell is no farther than the closest of all entries' farthest points). A
// look-up then compares only those few. The answer is exact: the nearest
// entry by squared distance in RGB, the lowest index among equals.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/image.h"

namespace lumadex::imaging {

class NearestColor {
 public:
  // The palette must have 1 to 256 entries.
  explicit NearestColor(std::span<const Rgb> palette);

  // The reach beyond the cube on each side, in levels.
  static constexpr int kReach = 128;

  // Index of the palette entry nearest to (r, g, b), each channel within
  // -kReach .. 255 + kReach.
  int Find(int r, int g, int b) {
    const int cell = (((r + kReach) >> 3) << 12) | (((g + kReach) >> 3) << 6) | ((b + kReach) >> 3);
    if (cells_[cell].first < 0) FillCell(cell);
    const Candidate* c = candidates_.data() + cells_[cell].first;
    const int n = cells_[cell].count;
    if (n == 1) return c[0].index;
    // Lists are padded to whole groups of four (repeating their last entry),
    // and distance and index are compared as one key, so that the loop has
    // no unpredictable branch and the lowest index wins among equals.
    unsigned best = ~0u;
    for (int i = 0; i < n; i += 4) {
      for (int k = 0; k < 4; ++k) {
        const unsigned key = (static_cast<unsigned>(Distance(c[i + k], r, g, b)) << 8) | c[i + k].index;
        best = key < best ? key : best;
      }
    }
    return static_cast<int>(best & 0xff);
  }

  const Rgb& Color(int index) const { return palette_[index]; }

 private:
  // A candidate carries its colour, so a look-up reads one array only.
  struct Candidate {
    std::uint8_t index, r, g, b;
  };
  static int Distance(const Candidate& c, int r, int g, int b) {
    const int dr = c.r - r, dg = c.g - g, db = c.b - b;
    return dr * dr + dg * dg + db * db;
  }
  void FillCell(int cell);

  std::vector<Rgb> palette_;
  // Where a cell's candidates start in candidates_ (-1 until the cell is
  // filled) and how many there are, side by side: one cache line per look-up.
  struct Cell {
    std::int32_t first = -1;
    std::int32_t count = 0;
  };
  std::vector<Cell> cells_;
  std::vector<Candidate> candidates_;
  // The same for blocks of 4 x 4 x 4 cells.
  std::vector<std::int32_t> blockFirst_;
  std::vector<std::uint16_t> blockCount_;
  std::vector<std::uint8_t> blockCandidates_;
};

}  // namespace lumadex::imaging
