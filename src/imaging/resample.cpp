// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Separable resampling in two passes. Each axis gets a table of weights: for
// every new position, the first source index and a fixed number of taps, so
// that the inner loops (resample_passes) have no edge cases; the weights are
// fixed point and sum exactly to one. The passes are fused row by row, so no
// full-size intermediate picture is made.
#include "imaging/picture_size.h"
#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/resample_passes.h"

namespace lumadex::imaging {
namespace {

constexpr int kMaxSide = 32767;

// Catmull-Rom cubic (a = -0.5): interpolates, so whole source positions give
// the source pixel exactly.
double CatmullRom(double x) {
  x = std::fabs(x);
  if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
  if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
  return 0.0;
}

// Real-valued weights of one axis, taps per new position.
struct AxisWeights {
  int taps = 0;
  std::vector<int> start;
  std::vector<double> weights;
};

// Places the (source index, weight) pairs of one new position into its row of
// the table, with the window moved left where it would run past the end.
void PlaceTaps(AxisWeights& a, int src, int out, const std::vector<std::pair<int, double>>& pairs) {
  int lo = src, hi = -1;
  for (const auto& [j, w] : pairs) {
    if (w == 0.0) continue;
    lo = std::min(lo, j);
    hi = std::max(hi, j);
  }
  if (hi < 0) lo = hi = std::clamp(pairs.front().first, 0, src - 1);
  const int start = std::min(lo, src - a.taps);
  a.start[out] = start;
  double* row = &a.weights[static_cast<std::size_t>(out) * a.taps];
  for (const auto& [j, w] : pairs) {
    if (w != 0.0) row[j - start] += w;  // zero weights may lie outside the window
  }
}

// A table of `dst` rows of `taps` zero weights.
AxisWeights EmptyWeights(int dst, int taps) {
  AxisWeights a;
  a.taps = taps;
  a.start.assign(dst, 0);
  a.weights.assign(static_cast<std::size_t>(dst) * taps, 0.0);
  return a;
}

// Shrinking: each new pixel covers [i*s, (i+1)*s) of the source, s = src/dst,
// and takes every source pixel by the length it overlaps.
AxisWeights AreaWeights(int src, int dst, int taps) {
  AxisWeights a = EmptyWeights(dst, taps);
  const double s = static_cast<double>(src) / dst;
  std::vector<std::pair<int, double>> pairs;
  for (int i = 0; i < dst; ++i) {
    // Exact rational ends: i*src/dst in 64-bit before the division.
    const double lo = static_cast<double>(static_cast<std::int64_t>(i) * src) / dst;
    const double hi = static_cast<double>(static_cast<std::int64_t>(i + 1) * src) / dst;
    pairs.clear();
    const int first = static_cast<int>(std::floor(lo));
    const int last = std::min(src - 1, static_cast<int>(std::ceil(hi)) - 1);
    for (int j = first; j <= last; ++j) {
      const double overlap = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
      if (overlap > 0.0) pairs.emplace_back(j, overlap / s);
    }
    PlaceTaps(a, src, i, pairs);
  }
  return a;
}

// Enlarging: pixel centres map onto the source, clamped to its first and last
// pixel centres, and four neighbours (repeated at the edges) interpolate.
AxisWeights CubicWeights(int src, int dst, int taps) {
  AxisWeights a = EmptyWeights(dst, taps);
  const double s = static_cast<double>(src) / dst;
  std::vector<std::pair<int, double>> pairs;
  for (int i = 0; i < dst; ++i) {
    const double centre = std::clamp((i + 0.5) * s - 0.5, 0.0, static_cast<double>(src - 1));
    const int f = static_cast<int>(std::floor(centre));
    const double t = centre - f;
    pairs.clear();
    for (int k = -1; k <= 2; ++k) {
      pairs.emplace_back(std::clamp(f + k, 0, src - 1), CatmullRom(t - k));
    }
    PlaceTaps(a, src, i, pairs);
  }
  return a;
}

// Rounds the weights to fixed point with `shift` fraction bits and gives the
// rounding error of every row to its largest weight, so that each row sums
// to exactly one.
template <typename W>
resample::Kernel<W> Quantise(const AxisWeights& a, int shift) {
  resample::Kernel<W> k;
  k.taps = a.taps;
  k.shift = shift;
  k.start = a.start;
  k.weights.resize(a.weights.size());
  const double one = static_cast<double>(std::int64_t{1} << shift);
  for (std::size_t r = 0; r < a.start.size(); ++r) {
    const double* in = &a.weights[r * a.taps];
    W* out = &k.weights[r * a.taps];
    std::int64_t sum = 0;
    int biggest = 0;
    for (int t = 0; t < a.taps; ++t) {
      out[t] = static_cast<W>(std::llround(in[t] * one));
      sum += out[t];
      if (in[t] > in[biggest]) biggest = t;
    }
    out[biggest] = static_cast<W>(out[biggest] + ((std::int64_t{1} << shift) - sum));
  }
  return k;
}

// Source pixels each new one takes along an axis. The column pass takes
// them in pairs; one zero weight more costs nothing where the row is long
// enough to hold it.
int TapsFor(int src, int dst, bool evenTaps) {
  int taps = dst < src ? static_cast<int>(std::ceil(static_cast<double>(src) / dst)) + 1 : 4;
  if (evenTaps && taps % 2 != 0) ++taps;
  return std::min(taps, src);
}

AxisWeights WeightsFor(int src, int dst, bool evenTaps) {
  const int taps = TapsFor(src, dst, evenTaps);
  return dst < src ? AreaWeights(src, dst, taps) : CubicWeights(src, dst, taps);
}

// Above this many taps 14-bit weights get too coarse (a 1/16384 step against
// weights of 1/taps), so such axes use 30-bit weights and 64-bit sums.
constexpr int kNarrowTapLimit = 128;

// The pass that makes new rows from source rows.
class RowPass {
 public:
  RowPass(int src, int dst) {
    const AxisWeights a = WeightsFor(src, dst, false);
    narrow_ = a.taps <= kNarrowTapLimit;
    if (narrow_) {
      k16_ = Quantise<std::int16_t>(a, 14);
    } else {
      k32_ = Quantise<std::int32_t>(a, 30);
    }
  }
  int taps() const { return narrow_ ? k16_.taps : k32_.taps; }
  int start(int y) const { return narrow_ ? k16_.start[y] : k32_.start[y]; }
  // New row y from the source rows start(y) ... start(y) + taps() - 1.
  void Row(const std::uint8_t* const* rows, int y, std::size_t bytes, std::uint8_t* dst) const {
    if (narrow_) {
      resample::VerticalRowFast(rows, k16_.at(y), k16_.taps, k16_.shift, bytes, dst);
    } else {
      resample::VerticalRowPlain(rows, k32_.at(y), k32_.taps, k32_.shift, bytes, dst);
    }
  }

 private:
  bool narrow_ = true;
  resample::Kernel16 k16_;
  resample::Kernel32 k32_;
};

// The pass that resamples one row across. Not copied or moved: the fast
// loop keeps a reference to the weights.
class ColumnPass {
 public:
  ColumnPass(int src, int dst) : ColumnPass(WeightsFor(src, dst, true), src) {}
  ColumnPass(const ColumnPass&) = delete;
  ColumnPass& operator=(const ColumnPass&) = delete;
  void Row(const std::uint8_t* src, std::uint8_t* dst) const {
    if (!narrow_) {
      resample::HorizontalRowPlain(src, k32_, dst);
    } else {
      fast_->Row(src, dst);
    }
  }

 private:
  ColumnPass(const AxisWeights& a, int src) : narrow_(a.taps <= kNarrowTapLimit) {
    if (narrow_) {
      k16_ = Quantise<std::int16_t>(a, 14);
      fast_ = std::make_unique<resample::FastColumns>(k16_, src);
    } else {
      k32_ = Quantise<std::int32_t>(a, 30);
    }
  }
  bool narrow_;
  resample::Kernel16 k16_;
  resample::Kernel32 k32_;
  std::unique_ptr<resample::FastColumns> fast_;
};

std::size_t Bytes(int w, int h) { return static_cast<std::size_t>(w) * h * 4; }

// Source rows by number. The plain reader hands out a picture's rows; a
// reader may also wait for rows still being decoded, and gives null when
// they will not come, which gives the resample up.
struct PictureRows {
  const Image& picture;
  const std::uint8_t* operator()(int y) const { return picture.row(y); }
};

// Rows first: each new row is made across the full source width, then
// resampled across into the result; only one row is kept in between.
template <typename Rows>
bool RowsThenColumns(const Rows& src, int srcWidth, int srcHeight, Image& out) {
  const RowPass rows(srcHeight, out.height);
  std::optional<ColumnPass> columns;
  if (out.width != srcWidth) columns.emplace(srcWidth, out.width);
  const std::size_t stride = static_cast<std::size_t>(srcWidth) * Image::kBytesPerPixel;
  std::vector<std::uint8_t> line(stride);
  std::vector<const std::uint8_t*> taps(rows.taps());
  for (int y = 0; y < out.height; ++y) {
    for (int t = 0; t < rows.taps(); ++t) {
      taps[t] = src(rows.start(y) + t);
      if (!taps[t]) return false;
    }
    if (!columns) {
      rows.Row(taps.data(), y, stride, out.row(y));
      continue;
    }
    rows.Row(taps.data(), y, stride, line.data());
    columns->Row(line.data(), out.row(y));
  }
  return true;
}

// Columns first: source rows are resampled across as the new rows need
// them, into a ring of as many rows as the row pass has taps.
template <typename Rows>
bool ColumnsThenRows(const Rows& src, int srcWidth, int srcHeight, Image& out) {
  const RowPass rows(srcHeight, out.height);
  const ColumnPass columns(srcWidth, out.width);
  const int n = rows.taps();
  std::vector<std::uint8_t> ring(out.stride() * static_cast<std::size_t>(n));
  std::vector<int> held(n, -1);
  std::vector<const std::uint8_t*> taps(n);
  for (int y = 0; y < out.height; ++y) {
    for (int t = 0; t < n; ++t) {
      const int r = rows.start(y) + t;
      std::uint8_t* slot = ring.data() + out.stride() * static_cast<std::size_t>(r % n);
      if (held[r % n] != r) {
        const std::uint8_t* line = src(r);
        if (!line) return false;
        columns.Row(line, slot);
        held[r % n] = r;
      }
      taps[t] = slot;
    }
    rows.Row(taps.data(), y, out.stride(), out.row(y));
  }
  return true;
}

bool SizesValid(int sw, int sh, int newWidth, int newHeight) {
  return sw > 0 && sh > 0 && newWidth >= 1 && newHeight >= 1 && newWidth <= kMaxSide && newHeight <= kMaxSide;
}

// The resample itself, from a source of sw x sh pixels whose rows `src`
// gives; an empty Image when a row does not come.
template <typename Rows>
Image ResampleRows(const Rows& src, int sw, int sh, int colorDepth, int newWidth, int newHeight) {
  Image out;
  out.width = newWidth;
  out.height = newHeight;
  out.colorDepth = colorDepth > 16 ? colorDepth : 24;
  ReservePixels(out.pixels, Bytes(newWidth, newHeight));
  out.pixels.resize(Bytes(newWidth, newHeight));

  bool complete = true;
  if (newHeight == sh) {
    const ColumnPass columns(sw, newWidth);
    for (int y = 0; y < sh && complete; ++y) {
      const std::uint8_t* line = src(y);
      if (line) columns.Row(line, out.row(y));
      complete = line != nullptr;
    }
    if (!complete) return Image{};
    return out;
  }
  // The column pass costs about twice the row pass per tap; pick the order
  // that does less work. A width that stays needs no column pass at all.
  const double tx = newWidth == sw ? 0 : (newWidth < sw ? std::ceil(double(sw) / newWidth) + 1 : 4);
  const double ty = newHeight < sh ? std::ceil(double(sh) / newHeight) + 1 : 4;
  const double rowsFirst = double(sw) * newHeight * ty + 2.0 * newWidth * newHeight * tx;
  const double columnsFirst = 2.0 * double(sh) * newWidth * tx + double(newWidth) * newHeight * ty;
  if (newWidth == sw || rowsFirst <= columnsFirst) {
    complete = RowsThenColumns(src, sw, sh, out);
  } else {
    complete = ColumnsThenRows(src, sw, sh, out);
  }
  // Returned by name, so that the result is moved out: a conditional
  // expression would copy the whole picture.
  if (!complete) return Image{};
  return out;
}

}  // namespace

int RowWindow(int height, int newHeight) {
  if (height <= 0 || newHeight <= 0) return 1;
  // A height that stays is copied row by row. Otherwise each new row takes
  // a window of taps; the windows move down, except that an enlarging
  // window may start one row above the one before (where a new row falls
  // exactly on a source row, its first weight is zero and left out).
  return newHeight == height ? 1 : TapsFor(height, newHeight, false) + 1;
}

Image Resize(const Image& source, int newWidth, int newHeight) {
  if (!SizesValid(source.width, source.height, newWidth, newHeight) ||
      source.pixels.size() < Bytes(source.width, source.height)) {
    return Image{};
  }
  if (newWidth == source.width && newHeight == source.height) return source;
  return ResampleRows(PictureRows{source}, source.width, source.height, source.colorDepth, newWidth, newHeight);
}

Image ResizeRows(const SourceRows& rows, int width, int height, int colorDepth, int newWidth, int newHeight) {
  if (!rows || !SizesValid(width, height, newWidth, newHeight) || (newWidth == width && newHeight == height)) {
    return Image{};
  }
  return ResampleRows(rows, width, height, colorDepth, newWidth, newHeight);
}

}  // namespace lumadex::imaging
