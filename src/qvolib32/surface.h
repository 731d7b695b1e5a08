// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the transition painters work on: a target surface they paint into
// (the picture box's kept image), a read-only source picture (the prepared
// picture), and a frame sink through which a blocking painter shows its
// frames. All three are plain views over memory the caller owns; nothing
// here knows about windows or the UI toolkit.
#pragma once

#include <algorithm>
#include <cstdint>

namespace lumadex::qvo {

// One pixel: 0xFFRRGGBB, the layout of a 32-bit X11 visual and of QImage's
// RGB32 format. The top byte is kept at 0xFF so the picture stays opaque.
using Pixel = std::uint32_t;

// Turns a stored colour value (red in the low byte, then green, then blue)
// into a pixel.
constexpr Pixel pixelFromColorValue(std::int32_t color) {
  const auto c = static_cast<std::uint32_t>(color);
  const std::uint32_t r = c & 0xFFu, g = (c >> 8) & 0xFFu, b = (c >> 16) & 0xFFu;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// A rectangle in pixels; empty when the width or height is not positive.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;

  constexpr bool empty() const { return w <= 0 || h <= 0; }
  constexpr int right() const { return x + w; }
  constexpr int bottom() const { return y + h; }
  constexpr bool contains(int px, int py) const {
    return px >= x && px < right() && py >= y && py < bottom();
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The common part of two rectangles (empty when they do not meet).
constexpr Rect intersect(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// The smallest rectangle holding both; an empty one adds nothing.
constexpr Rect unite(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
  return {x0, y0, x1 - x0, y1 - y0};
}

// What a frame changed, as a few rectangles: a frame that reveals strips far
// apart (both edges of a centre-in wipe) names each strip rather than the
// box around them, so the window sends only what changed. Pieces that meet
// edge to edge become one; past kMax, the two whose merge adds the least
// area are merged; and when the pieces together would be as large as the
// box around them, they become that box. Every pixel added lies in a part.
class DirtyParts {
 public:
  static constexpr int kMax = 8;

  void add(const Rect& r);
  void clear() { count_ = 0; }
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  const Rect* begin() const { return rects_; }
  const Rect* end() const { return rects_ + count_; }
  // The box around every part (empty when there is none).
  Rect bounds() const;

 private:
  void removeAt(int i);

  Rect rects_[kMax + 1] = {};
  int count_ = 0;
};

// The painters' "device context": the target's kept image, which they paint
// into and which holds the finished picture afterwards. Stride is in pixels
// and is at least the width.
struct TargetSurface {
  Pixel* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  Rect bounds() const { return {0, 0, width, height}; }
  Pixel* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// The painters' "bitmap handle": the prepared picture, read only. The
// painters never keep it beyond the transition that uses it.
struct SourcePicture {
  const Pixel* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  const Pixel* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// The painters' "window handle": where a blocking painter shows each frame
// once it is in the target surface. The window code implements it over its
// own presentation; tests record the calls.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The part of the target surface that changed in this frame is ready to be
  // shown. Called once per frame; the rectangle may be empty.
  virtual void present(const Rect& dirty) = 0;
};

}  // namespace lumadex::qvo
