// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/bmp_rle.h"

#include <algorithm>
#include <cassert>

#include "common/bytes.h"

namespace lumadex::imaging {
namespace {

// Escape codes that follow a zero count byte.
constexpr std::uint8_t kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2;

class RleCanvas {
 public:
  RleCanvas(int width, int height, std::span<std::uint8_t> indices, RowTicker& ticker)
      : w_(width), h_(height), idx_(indices), ticker_(ticker) {
    assert(indices.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  }

  bool finished() const { return y_ >= h_; }
  bool rowFull() const { return y_ == h_ - 1 && x_ >= w_; }

  // Writes one index at the cursor; pixels past the row's end are dropped.
  void put(std::uint8_t v) {
    if (x_ < w_ && y_ < h_)
      idx_[static_cast<std::size_t>(y_) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x_)] = v;
    if (x_ < w_) ++x_;
  }
  void right(int n) { x_ = std::min(w_, x_ + n); }
  // Moves to the start of a later row; false when the callback said stop.
  bool down(int rows) {
    for (int i = 0; i < rows && y_ < h_; ++i) {
      ++y_;
      if (!ticker_.rowDone()) return false;
    }
    return true;
  }
  void toRowStart() { x_ = 0; }

 private:
  int w_, h_;
  std::span<std::uint8_t> idx_;
  RowTicker& ticker_;
  int x_ = 0, y_ = 0;
};

void PutRun(RleCanvas& c, int count, std::uint8_t value, int bits) {
  for (int i = 0; i < count; ++i) {
    if (bits == 8) c.put(value);
    else c.put(i % 2 == 0 ? value >> 4 : value & 0x0f);
  }
}

// An absolute block of `count` literal indices, padded to a whole word.
bool PutAbsolute(RleCanvas& c, ByteReader& r, int count, int bits) {
  std::size_t bytes = bits == 8 ? static_cast<std::size_t>(count) : (count + 1) / 2u;
  auto block = r.bytes(bytes + (bytes & 1));
  if (!r.ok()) return false;
  for (int i = 0; i < count; ++i) {
    std::uint8_t b = block[bits == 8 ? i : i / 2];
    if (bits == 8) c.put(b);
    else c.put(i % 2 == 0 ? b >> 4 : b & 0x0f);
  }
  return true;
}

}  // namespace

ImageError ExpandBmpRle(std::span<const std::uint8_t> data, int bitsPerIndex, int width,
                        int height, std::span<std::uint8_t> indices, RowTicker& ticker) {
  RleCanvas c(width, height, indices, ticker);
  ByteReader r(data);
  while (!c.finished()) {
    if (!r.has(2)) return c.rowFull() ? ImageError::kNone : ImageError::kTruncated;
    std::uint8_t count = r.u8();
    std::uint8_t code = r.u8();
    if (count > 0) {
      PutRun(c, count, code, bitsPerIndex);
      continue;
    }
    switch (code) {
      case kEndOfLine:
        c.toRowStart();
        if (!c.down(1)) return ImageError::kBrokenOff;
        break;
      case kEndOfBitmap:
        return ImageError::kNone;
      case kDelta: {
        int dx = r.u8(), dy = r.u8();
        if (!r.ok()) return ImageError::kTruncated;
        c.right(dx);
        if (!c.down(dy)) return ImageError::kBrokenOff;
        break;
      }
      default:
        if (!PutAbsolute(c, r, code, bitsPerIndex)) return ImageError::kTruncated;
    }
  }
  return ImageError::kNone;
}

}  // namespace lumadex::imaging
