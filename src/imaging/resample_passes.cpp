// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/resample_passes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumadex::imaging::resample {
namespace {

// Drops the fraction bits with an arithmetic shift and clamps to 0..255, since signed weights can
// take a sum below 0 or above 255.
template <typename Acc>
inline std::uint8_t ToByte(Acc sum, int shift) {
  const Acc v = sum >> shift;
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Needs shift >= 1, because half is 1 << (shift - 1). A tap whose weight is zero is skipped, so
// its row is never read.
template <typename W, typename Acc>
void VerticalLoop(const std::uint8_t* const* rows, const W* w, int taps, int shift,
                  std::size_t bytes, std::uint8_t* dst) {
  // The sums of a chunk of the row stay in the first-level cache across taps.
  constexpr std::size_t kChunk = 2048;
  Acc acc[kChunk];
  const Acc half = Acc{1} << (shift - 1);
  for (std::size_t x0 = 0; x0 < bytes; x0 += kChunk) {
    const std::size_t n = std::min(kChunk, bytes - x0);
    // Starting each sum at half makes the final shift round to nearest. For example, with shift
    // 14, a pixel of 200 under weights summing to 16384 gives (200 * 16384 + 8192) >> 14 = 200.
    std::fill(acc, acc + n, half);
    for (int t = 0; t < taps; ++t) {
      const Acc wt = w[t];
      if (wt == 0) continue;
      const std::uint8_t* s = rows[t] + x0;
      for (std::size_t x = 0; x < n; ++x) acc[x] += wt * static_cast<Acc>(s[x]);
    }
    for (std::size_t x = 0; x < n; ++x) dst[x0 + x] = ToByte(acc[x], shift);
  }
}

// Output pixel x reads `taps` consecutive 4-byte source pixels from start[x] and weights all four
// bytes, the fourth included. The caller must keep start[x] + taps within the source row.
template <typename W, typename Acc>
void HorizontalLoop(const std::uint8_t* src, const Kernel<W>& k, std::uint8_t* dst) {
  const Acc half = Acc{1} << (k.shift - 1);
  const int outWidth = static_cast<int>(k.start.size());
  for (int x = 0; x < outWidth; ++x) {
    const W* w = k.at(x);
    const std::uint8_t* p = src + static_cast<std::size_t>(k.start[x]) * 4;
    Acc a[4] = {half, half, half, half};
    for (int t = 0; t < k.taps; ++t) {
      const Acc wt = w[t];
      for (int c = 0; c < 4; ++c) a[c] += wt * static_cast<Acc>(p[4 * t + c]);
    }
    for (int c = 0; c < 4; ++c) dst[4 * x + c] = ToByte(a[c], k.shift);
  }
}

#if defined(__SSE2__)
// The signed 32-to-16 pack and then the unsigned 16-to-8 pack saturate, clamping to 0..255 as
// ToByte does. a, b, c, d give bytes 0-3, 4-7, 8-11 and 12-15 in order.
inline __m128i PackToBytes(__m128i a, __m128i b, __m128i c, __m128i d, int shift) {
  const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(a, shift), _mm_srai_epi32(b, shift));
  const __m128i hi = _mm_packs_epi32(_mm_srai_epi32(c, shift), _mm_srai_epi32(d, shift));
  return _mm_packus_epi16(lo, hi);
}

// w0 goes in the low half so that madd multiplies the first byte of each interleaved pair by w0.
// The uint16 casts keep a negative weight's sign bits out of the other half.
std::int32_t Pair(std::int16_t w0, std::int16_t w1) {
  const std::uint32_t lo = static_cast<std::uint16_t>(w0);
  const std::uint32_t hi = static_cast<std::uint16_t>(w1);
  return static_cast<std::int32_t>(lo | (hi << 16));
}
#endif

}  // namespace

void VerticalRowPlain(const std::uint8_t* const* rows, const std::int16_t* weights, int taps,
                      int shift, std::size_t bytes, std::uint8_t* dst) {
  VerticalLoop<std::int16_t, std::int32_t>(rows, weights, taps, shift, bytes, dst);
}

void VerticalRowPlain(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                      int shift, std::size_t bytes, std::uint8_t* dst) {
  VerticalLoop<std::int32_t, std::int64_t>(rows, weights, taps, shift, bytes, dst);
}

void HorizontalRowPlain(const std::uint8_t* src, const Kernel16& k, std::uint8_t* dst) {
  HorizontalLoop<std::int16_t, std::int32_t>(src, k, dst);
}

void HorizontalRowPlain(const std::uint8_t* src, const Kernel32& k, std::uint8_t* dst) {
  HorizontalLoop<std::int32_t, std::int64_t>(src, k, dst);
}

#if defined(__SSE2__)
bool HaveFastPasses() { return true; }

void VerticalRowFast(const std::uint8_t* const* rows, const std::int16_t* w, int taps, int shift,
                     std::size_t bytes, std::uint8_t* dst) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(1 << (shift - 1));
  // Rounds bytes down to a multiple of 16; for bytes = 100 this gives 96, and the last 4 bytes go
  // to the plain loop below.
  const std::size_t vectorEnd = bytes & ~std::size_t{15};
  for (std::size_t x = 0; x < vectorEnd; x += 16) {
    __m128i a0 = half, a1 = half, a2 = half, a3 = half;
    // Taps are taken two at a time; an odd last tap is paired with a zero row and a zero weight.
    // Unlike the plain loop, taps with zero weight are still loaded.
    for (int t = 0; t < taps; t += 2) {
      const bool second = t + 1 < taps;
      const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x));
      const __m128i p1 =
          second ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + x)) : zero;
      const __m128i wv = _mm_set1_epi32(Pair(w[t], second ? w[t + 1] : std::int16_t{0}));
      // The bytes of two rows interleaved and widened to 16 bits; madd
      // multiplies each pair by its two weights and adds the products.
      const __m128i lo = _mm_unpacklo_epi8(p0, p1);
      const __m128i hi = _mm_unpackhi_epi8(p0, p1);
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wv));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wv));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wv));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wv));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), PackToBytes(a0, a1, a2, a3, shift));
  }
  if (vectorEnd < bytes) {
    // The tail reuses the plain loop with every row pointer moved to vectorEnd; at most 512 taps
    // fit the pointer array.
    const std::uint8_t* tails[512];
    const int n = std::min(taps, 512);
    for (int t = 0; t < n; ++t) tails[t] = rows[t] + vectorEnd;
    VerticalRowPlain(tails, w, n, shift, bytes - vectorEnd, dst + vectorEnd);
  }
}

// k_ is a reference, so the kernel must outlive this object. Row loads two whole pixels per pair,
// hence the even tap count and the window check.
FastColumns::FastColumns(const Kernel16& k, int srcWidth) : k_(k) {
  usable_ = k.taps % 2 == 0;
  const int outWidth = static_cast<int>(k.start.size());
  for (int x = 0; usable_ && x < outWidth; ++x) usable_ = k.start[x] + k.taps <= srcWidth;
  if (!usable_) return;
  const int pairs = k.taps / 2;
  // The paired weights are laid out `pairs` to an output pixel, in output order, matching the pw
  // stride in Row.
  pairs_.resize(static_cast<std::size_t>(outWidth) * pairs);
  for (int x = 0; x < outWidth; ++x) {
    for (int i = 0; i < pairs; ++i) {
      pairs_[static_cast<std::size_t>(x) * pairs + i] = Pair(k.at(x)[2 * i], k.at(x)[2 * i + 1]);
    }
  }
}

void FastColumns::Row(const std::uint8_t* src, std::uint8_t* dst) const {
  // When the checks in the constructor failed, the plain loop gives the same bytes.
  if (!usable_) {
    HorizontalRowPlain(src, k_, dst);
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(1 << (k_.shift - 1));
  const int pairs = k_.taps / 2;
  const int outWidth = static_cast<int>(k_.start.size());
  const std::int32_t* pw = pairs_.data();
  for (int x = 0; x < outWidth; ++x, pw += pairs) {
    const std::uint8_t* p = src + static_cast<std::size_t>(k_.start[x]) * 4;
    __m128i acc = half;
    for (int i = 0; i < pairs; ++i) {
      // Two neighbouring pixels b0 g0 r0 x0 b1 g1 r1 x1 as 16-bit values,
      // reordered to b0 b1 g0 g1 r0 r1 x0 x1 so that madd sums by channel.
      const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * i));
      const __m128i wide = _mm_unpacklo_epi8(two, zero);
      const __m128i byChannel = _mm_unpacklo_epi16(wide, _mm_srli_si128(wide, 8));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(byChannel, _mm_set1_epi32(pw[i])));
    }
    // Only the low four 32-bit lanes carry b, g, r and the fourth channel. Packing them against
    // zero leaves those four bytes at the bottom of the register.
    acc = _mm_srai_epi32(acc, k_.shift);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(acc, zero), zero);
    const std::int32_t v = _mm_cvtsi128_si32(bytes);
    // The four bytes are copied out with memcpy because dst + 4 * x need not be aligned for a
    // 32-bit store.
    std::memcpy(dst + 4 * static_cast<std::size_t>(x), &v, 4);
  }
}
#else
bool HaveFastPasses() { return false; }

void VerticalRowFast(const std::uint8_t* const* rows, const std::int16_t* w, int taps, int shift,
                     std::size_t bytes, std::uint8_t* dst) {
  VerticalRowPlain(rows, w, taps, shift, bytes, dst);
}

// Without SSE2 the constructor leaves usable_ false, so usable() reports false and Row always
// takes the plain loop.
FastColumns::FastColumns(const Kernel16& k, int) : k_(k) {}

void FastColumns::Row(const std::uint8_t* src, std::uint8_t* dst) const {
  HorizontalRowPlain(src, k_, dst);
}
#endif

}  // namespace lumadex::imaging::resample
