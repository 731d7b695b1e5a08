// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The nearest palette colour of any colour, fast. The colour space is cut
// into 32 x 32 x 32 cells; the first time a cell is asked about, it gets the
// short list of palette entries that can be nearest to any colour inside it
// (every entry whose nearest point of the cell is no farther than the
// closest of all entries' farthest points). A look-up then compares only
// those few. The answer is exact: the nearest entry by squared distance in
// RGB, the lowest index among equals.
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

  // Index of the palette entry nearest to (r, g, b).
  int Find(int r, int g, int b) {
    const int cell = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    if (first_[cell] < 0) FillCell(cell);
    const std::uint8_t* c = candidates_.data() + first_[cell];
    const int n = count_[cell];
    if (n == 1) return c[0];
    int best = c[0];
    int bestDist = Distance(best, r, g, b);
    for (int i = 1; i < n; ++i) {
      const int d = Distance(c[i], r, g, b);
      if (d < bestDist || (d == bestDist && c[i] < best)) {
        bestDist = d;
        best = c[i];
      }
    }
    return best;
  }

  // The same for a colour beyond the cube (the carried error of a dither can
  // lead there): a plain search over the whole palette.
  int FindAnywhere(int r, int g, int b) {
    if ((r | g | b) >= 0 && r < 256 && g < 256 && b < 256) {
      return Find(r, g, b);
    }
    int best = 0;
    int bestDist = Distance(0, r, g, b);
    for (int i = 1; i < static_cast<int>(palette_.size()); ++i) {
      const int d = Distance(i, r, g, b);
      if (d < bestDist) {
        bestDist = d;
        best = i;
      }
    }
    return best;
  }

  const Rgb& Color(int index) const { return palette_[index]; }

 private:
  int Distance(int i, int r, int g, int b) const {
    const int dr = palette_[i].r - r, dg = palette_[i].g - g, db = palette_[i].b - b;
    return dr * dr + dg * dg + db * db;
  }
  void FillCell(int cell);

  std::vector<Rgb> palette_;
  std::vector<std::int32_t> first_;  // offset into candidates_, -1 until filled
  std::vector<std::uint16_t> count_;
  std::vector<std::uint8_t> candidates_;
};

}  // namespace lumadex::imaging
