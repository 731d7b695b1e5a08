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

// The picture being filled, one unit per pixel: an index byte, or three
// bytes of colour for RLE24.
class RleCanvas {
 public:
  RleCanvas(int width, int height, std::size_t unit, std::span<std::uint8_t> indices,
            RowTicker& ticker)
      : w_(width), h_(height), unit_(unit), idx_(indices), ticker_(ticker) {
    assert(indices.size() ==
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * unit);
  }

  bool finished() const { return y_ >= h_; }
  bool rowFull() const { return y_ == h_ - 1 && x_ >= w_; }

  // Writes one unit at the cursor; pixels past the row's end are dropped.
  void put(const std::uint8_t* v) {
    if (x_ < w_ && y_ < h_) {
      std::size_t at = (static_cast<std::size_t>(y_) * static_cast<std::size_t>(w_) +
                        static_cast<std::size_t>(x_)) * unit_;
      std::copy(v, v + unit_, idx_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (x_ < w_) ++x_;
  }
  void put(std::uint8_t v) { put(&v); }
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
  std::size_t unit_;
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

// An absolute block of `count` literal indices (colours for RLE24), padded
// to a whole word.
bool PutAbsolute(RleCanvas& c, ByteReader& r, int count, int bits) {
  std::size_t bytes = bits == 8    ? static_cast<std::size_t>(count)
                      : bits == 24 ? static_cast<std::size_t>(count) * 3
                                   : (count + 1) / 2u;
  auto block = r.bytes(bytes + (bytes & 1));
  if (!r.ok()) return false;
  for (int i = 0; i < count; ++i) {
    if (bits == 24) {
      c.put(block.data() + 3 * static_cast<std::size_t>(i));
      continue;
    }
    std::uint8_t b = block[bits == 8 ? i : i / 2];
    if (bits == 8) c.put(b);
    else c.put(i % 2 == 0 ? b >> 4 : b & 0x0f);
  }
  return true;
}

}  // namespace

ImageError ExpandBmpRle(std::span<const std::uint8_t> data, int bitsPerIndex, int width,
                        int height, std::span<std::uint8_t> indices, RowTicker& ticker) {
  RleCanvas c(width, height, bitsPerIndex == 24 ? 3 : 1, indices, ticker);
  ByteReader r(data);
  while (!c.finished()) {
    if (!r.has(2)) return c.rowFull() ? ImageError::kNone : ImageError::kTruncated;
    std::uint8_t count = r.u8();
    std::uint8_t code = r.u8();
    if (count > 0 && bitsPerIndex == 24) {  // a run of one colour, blue first
      std::uint8_t colour[3] = {code, r.u8(), r.u8()};
      if (!r.ok()) return ImageError::kTruncated;
      for (int i = 0; i < count; ++i) c.put(colour);
      continue;
    }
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
