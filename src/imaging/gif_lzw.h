// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The LZW-coded pixels of a GIF frame whose minimum code size is 9 to 11
// bits. giflib reads frames of up to 8 bits only, but the format's codes
// go up to 12 bits and some writers start them wider than the colour
// indices need; browsers and other readers show such frames, so the
// decoder reads their data here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/errors.h"

namespace lumadex::imaging {

// The widest code size this reader takes; up to 8 they are giflib's.
inline constexpr int kGifWideCodeMax = 11;

class GifLzwReader {
 public:
  // `data` starts at the frame's first data sub-block, right after its
  // code size byte; `minCodeSize` is that byte.
  GifLzwReader(std::span<const std::uint8_t> data, int minCodeSize);

  // Fills `out` with the next colour indices. Errors: kTruncated when the
  // data or the codes (an end code) stop before `out` is full; kCorrupt
  // for a code the table does not hold yet, a colour index above 255, or
  // a sub-block terminator before the end code.
  ImageError read(std::span<std::uint8_t> out);

 private:
  static constexpr int kMaxBits = 12;
  static constexpr int kTableSize = 1 << kMaxBits;

  ImageError nextCode(int& code);
  void reset();

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::size_t blockLeft_ = 0;  // bytes left in the current sub-block
  std::uint32_t bits_ = 0;     // bits read but not yet used, lowest first
  int bitCount_ = 0;

  int minCodeSize_;
  int clear_, end_;
  int next_ = 0;       // the next free table entry
  int width_ = 0;      // bits of the next code
  int previous_ = -1;  // the last code read, -1 right after a clear code
  bool ended_ = false;
  ImageError failure_ = ImageError::kNone;

  // Entry i is entry prefix_[i] followed by suffix_[i]; codes below
  // clear_ are single indices. first_[i] is the entry's first index.
  std::array<std::uint16_t, kTableSize> prefix_{}, suffix_{}, first_{};
  // The indices of the last code not yet handed out, last one first.
  std::array<std::uint16_t, kTableSize> pending_{};
  int pendingCount_ = 0;
};

}  // namespace lumadex::imaging
