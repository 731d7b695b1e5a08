// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace lumadex::imaging {
namespace {

constexpr int kSide = 33;  // 32 cells per axis plus the zero plane
constexpr int kSize = kSide * kSide * kSide;

inline int Index(int r, int g, int b) { return (r * kSide + g) * kSide + b; }

// Sums over the histogram, made cumulative so that the sum over any box is
// eight look-ups.
struct Moments {
  std::vector<std::int64_t> w, r, g, b, sq;
  Moments() : w(kSize), r(kSize), g(kSize), b(kSize), sq(kSize) {}
};

// A box of histogram cells: lower bounds exclusive, upper bounds inclusive.
struct Box {
  int lo[3] = {0, 0, 0};
  int hi[3] = {32, 32, 32};
  std::int64_t volume = 0;
};

void Count(const Image& picture, Moments& m) {
  const std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
  const std::uint8_t* p = picture.pixels.data();
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const int b = p[0], g = p[1], r = p[2];
    const int at = Index((r >> 3) + 1, (g >> 3) + 1, (b >> 3) + 1);
    ++m.w[at];
    m.r[at] += r;
    m.g[at] += g;
    m.b[at] += b;
    m.sq[at] += r * r + g * g + b * b;
  }
}

// Turns cell counts into sums over the box from the origin to each cell.
void Accumulate(Moments& m) {
  std::vector<std::int64_t>* all[5] = {&m.w, &m.r, &m.g, &m.b, &m.sq};
  for (std::vector<std::int64_t>* v : all) {
    std::vector<std::int64_t>& a = *v;
    for (int r = 1; r < kSide; ++r) {
      std::array<std::int64_t, kSide> area{};
      for (int g = 1; g < kSide; ++g) {
        std::int64_t line = 0;
        for (int b = 1; b < kSide; ++b) {
          line += a[Index(r, g, b)];
          area[b] += line;
          a[Index(r, g, b)] = a[Index(r - 1, g, b)] + area[b];
        }
      }
    }
  }
}

std::int64_t Sum(const Box& c, const std::vector<std::int64_t>& a) {
  return a[Index(c.hi[0], c.hi[1], c.hi[2])] - a[Index(c.hi[0], c.hi[1], c.lo[2])] -
         a[Index(c.hi[0], c.lo[1], c.hi[2])] + a[Index(c.hi[0], c.lo[1], c.lo[2])] -
         a[Index(c.lo[0], c.hi[1], c.hi[2])] + a[Index(c.lo[0], c.hi[1], c.lo[2])] +
         a[Index(c.lo[0], c.lo[1], c.hi[2])] - a[Index(c.lo[0], c.lo[1], c.lo[2])];
}

// Sum over the part of the box whose coordinate on `axis` is at most pos.
std::int64_t Below(const Box& c, int axis, int pos, const std::vector<std::int64_t>& a) {
  Box part = c;
  part.hi[axis] = pos;
  return Sum(part, a);
}

struct BoxSums {
  std::int64_t w, r, g, b;
};

BoxSums SumsOf(const Box& c, const Moments& m) {
  return {Sum(c, m.w), Sum(c, m.r), Sum(c, m.g), Sum(c, m.b)};
}

// The variance of a box times its weight (its squared error).
double Variance(const Box& c, const Moments& m) {
  const BoxSums s = SumsOf(c, m);
  if (s.w == 0) return 0.0;
  const double mean2 = (double(s.r) * s.r + double(s.g) * s.g + double(s.b) * s.b) / s.w;
  return double(Sum(c, m.sq)) - mean2;
}

// Best cut along one axis: the place that maximises the sum of the two
// halves' squared means per weight (which minimises their variance).
double BestCut(const Box& c, int axis, const Moments& m, const BoxSums& whole, int& cut) {
  double best = 0.0;
  cut = -1;
  for (int pos = c.lo[axis] + 1; pos < c.hi[axis]; ++pos) {
    const std::int64_t w = Below(c, axis, pos, m.w);
    const std::int64_t restW = whole.w - w;
    if (w == 0 || restW == 0) continue;
    const double r = double(Below(c, axis, pos, m.r)), g = double(Below(c, axis, pos, m.g)),
                 b = double(Below(c, axis, pos, m.b));
    const double rr = whole.r - r, rg = whole.g - g, rb = whole.b - b;
    const double score = (r * r + g * g + b * b) / w + (rr * rr + rg * rg + rb * rb) / restW;
    if (score > best) {
      best = score;
      cut = pos;
    }
  }
  return best;
}

// Cuts box a in two, leaving the halves in a and b; false when it cannot be
// cut (a single cell, or all its pixels on one side of every cut).
bool Split(Box& a, Box& b, const Moments& m) {
  const BoxSums whole = SumsOf(a, m);
  int cuts[3];
  double scores[3];
  for (int axis = 0; axis < 3; ++axis) scores[axis] = BestCut(a, axis, m, whole, cuts[axis]);
  int axis = 0;
  if (scores[1] > scores[axis]) axis = 1;
  if (scores[2] > scores[axis]) axis = 2;
  if (cuts[axis] < 0) return false;
  b = a;
  a.hi[axis] = cuts[axis];
  b.lo[axis] = cuts[axis];
  auto volume = [](const Box& c) {
    return std::int64_t{c.hi[0] - c.lo[0]} * (c.hi[1] - c.lo[1]) * (c.hi[2] - c.lo[2]);
  };
  a.volume = volume(a);
  b.volume = volume(b);
  return true;
}

std::uint8_t Mean(std::int64_t sum, std::int64_t weight) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>((sum * 2 + weight) / (weight * 2), 0, 255));
}

}  // namespace

std::vector<Rgb> WuPalette(const Image& picture, int maxColors) {
  maxColors = std::clamp(maxColors, 1, 256);
  if (picture.width <= 0 || picture.height <= 0) return {};
  Moments m;
  Count(picture, m);
  Accumulate(m);

  std::vector<Box> boxes(1);
  boxes[0].volume = 32 * 32 * 32;
  std::vector<double> variance(1, boxes[0].volume > 1 ? Variance(boxes[0], m) : 0.0);
  std::size_t next = 0;
  while (static_cast<int>(boxes.size()) < maxColors) {
    Box half;
    if (Split(boxes[next], half, m)) {
      boxes.push_back(half);
      variance[next] = boxes[next].volume > 1 ? Variance(boxes[next], m) : 0.0;
      variance.push_back(half.volume > 1 ? Variance(half, m) : 0.0);
    } else {
      variance[next] = 0.0;
    }
    next = static_cast<std::size_t>(std::max_element(variance.begin(), variance.end()) - variance.begin());
    if (variance[next] <= 0.0) break;
  }

  std::vector<Rgb> palette;
  palette.reserve(boxes.size());
  for (const Box& c : boxes) {
    const BoxSums s = SumsOf(c, m);
    if (s.w == 0) continue;
    palette.push_back(Rgb{Mean(s.r, s.w), Mean(s.g, s.w), Mean(s.b, s.w)});
  }
  return palette;
}

}  // namespace lumadex::imaging
