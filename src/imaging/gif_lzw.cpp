// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/gif_lzw.h"

namespace lumadex::imaging {

GifLzwReader::GifLzwReader(std::span<const std::uint8_t> data, int minCodeSize)
    : data_(data), minCodeSize_(minCodeSize), clear_(1 << minCodeSize), end_(clear_ + 1) {
  reset();
}

void GifLzwReader::reset() {
  next_ = end_ + 1;
  width_ = minCodeSize_ + 1;
  previous_ = -1;
}

// Codes are packed lowest bit first across the data sub-blocks, each a
// length byte and that many bytes; a zero length ends the data.
ImageError GifLzwReader::nextCode(int& code) {
  while (bitCount_ < width_) {
    if (blockLeft_ == 0) {
      if (pos_ >= data_.size()) return ImageError::kTruncated;
      blockLeft_ = data_[pos_++];
      if (blockLeft_ == 0) return ImageError::kCorrupt;  // the data ends without an end code
    }
    if (pos_ >= data_.size()) return ImageError::kTruncated;
    bits_ |= static_cast<std::uint32_t>(data_[pos_++]) << bitCount_;
    bitCount_ += 8;
    --blockLeft_;
  }
  code = static_cast<int>(bits_ & ((1u << width_) - 1));
  bits_ >>= width_;
  bitCount_ -= width_;
  return ImageError::kNone;
}

ImageError GifLzwReader::read(std::span<std::uint8_t> out) {
  if (failure_ != ImageError::kNone) return failure_;
  std::size_t done = 0;
  while (done < out.size()) {
    if (pendingCount_ > 0) {
      std::uint16_t index = pending_[static_cast<std::size_t>(--pendingCount_)];
      if (index > 255) return failure_ = ImageError::kCorrupt;
      out[done++] = static_cast<std::uint8_t>(index);
      continue;
    }
    if (ended_) return failure_ = ImageError::kTruncated;
    int code = 0;
    if (ImageError e = nextCode(code); e != ImageError::kNone) return failure_ = e;
    if (code == clear_) {
      reset();
      continue;
    }
    if (code == end_) {
      ended_ = true;
      continue;
    }
    // A code is a table entry, or the one about to be made (the previous
    // code's indices followed by their own first one); right after a clear
    // code only single indices can come.
    if (code > next_ || (code == next_ && previous_ < 0)) return failure_ = ImageError::kCorrupt;
    auto firstOf = [this](int c) {
      return c < clear_ ? static_cast<std::uint16_t>(c) : first_[static_cast<std::size_t>(c)];
    };
    std::uint16_t first = code < next_ ? firstOf(code) : firstOf(previous_);
    // Each code after the first makes an entry until the table is full.
    if (previous_ >= 0 && next_ < kTableSize) {
      auto n = static_cast<std::size_t>(next_);
      prefix_[n] = static_cast<std::uint16_t>(previous_);
      suffix_[n] = first;
      first_[n] = firstOf(previous_);
      ++next_;
      if (next_ == 1 << width_ && width_ < kMaxBits) ++width_;
    }
    // The code's indices, last first: each entry's prefix is an older
    // entry, so the chain ends at a single index within the table's size.
    int c = code;
    while (c >= clear_) {
      pending_[static_cast<std::size_t>(pendingCount_++)] = suffix_[static_cast<std::size_t>(c)];
      c = prefix_[static_cast<std::size_t>(c)];
    }
    pending_[static_cast<std::size_t>(pendingCount_++)] = static_cast<std::uint16_t>(c);
    previous_ = code;
  }
  return ImageError::kNone;
}

}  // namespace lumadex::imaging
