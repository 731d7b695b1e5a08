// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The two passes of the resampler, one new row at a time, over rows of
// 4-byte pixels and fixed-point weight tables. Each pass comes as a plain
// loop that works everywhere and, on x86-64, as an SSE2 loop that multiplies
// pairs of taps at once; both give the same bytes. Internal to the
// resampler; the tests compare the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumadex::imaging::resample {

// Weights of one axis: for every new position the first source index and
// `taps` weights, each row summing exactly to 1 << shift.
template <typename W>
struct Kernel {
  int taps = 0;
  int shift = 0;
  std::vector<int> start;
  std::vector<W> weights;
  const W* at(int i) const { return weights.data() + static_cast<std::size_t>(i) * taps; }
};

using Kernel16 = Kernel<std::int16_t>;  // 14 fraction bits, 32-bit sums
using Kernel32 = Kernel<std::int32_t>;  // 30 fraction bits, 64-bit sums

// One new row: dst[x] is the sum over t < taps of weights[t] * rows[t][x],
// for `bytes` bytes.
void VerticalRowPlain(const std::uint8_t* const* rows, const std::int16_t* weights, int taps,
                      int shift, std::size_t bytes, std::uint8_t* dst);
void VerticalRowPlain(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                      int shift, std::size_t bytes, std::uint8_t* dst);
void VerticalRowFast(const std::uint8_t* const* rows, const std::int16_t* weights, int taps,
                     int shift, std::size_t bytes, std::uint8_t* dst);

// One row resampled across: pixel x of dst is the weighted sum of the
// source pixels start[x] ... start[x] + taps - 1.
void HorizontalRowPlain(const std::uint8_t* src, const Kernel16& k, std::uint8_t* dst);
void HorizontalRowPlain(const std::uint8_t* src, const Kernel32& k, std::uint8_t* dst);

// The SSE2 column pass wants the weights in pairs; build them once.
class FastColumns {
 public:
  // Usable when the tap count is even and every window lies inside the row
  // (start[x] + taps <= srcWidth), and SSE2 is compiled in.
  FastColumns(const Kernel16& k, int srcWidth);
  bool usable() const { return usable_; }
  void Row(const std::uint8_t* src, std::uint8_t* dst) const;

 private:
  const Kernel16& k_;
  bool usable_ = false;
  std::vector<std::int32_t> pairs_;
};

// True when the SSE2 loops are compiled in.
bool HaveFastPasses();

}  // namespace lumadex::imaging::resample
