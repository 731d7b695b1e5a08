// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/picture_size.h"
#include "imaging/dither.h"

#include <algorithm>
#include <vector>

#include "imaging/nearest_color.h"
#include "imaging/palettes.h"

namespace lumadex::imaging {
namespace {

// Errors are kept in sixteenths of a level, so that the 7/16, 3/16, 5/16 and
// 1/16 shares lose nothing to rounding: the last share takes what the first
// three leave.
constexpr int kOne = 16;
// A pixel with its carried error may lie up to this far beyond the cube; the
// palette colour is chosen for that point, not for the cube's surface, so a
// colour at the edge of the cube that the palette lacks is still reached by
// mixing (pure green from greens and whites, not greys only). Farther error
// is dropped, so a colour that no mix reaches does not leave streaks.
constexpr int kReach = NearestColor::kReach;
constexpr int kLow = -kReach * kOne;
constexpr int kHigh = (255 + kReach) * kOne;

void MapNearest(const Image& src, Image& out, NearestColor& nearest, RowTicker& ticker,
                bool& stopped) {
  for (int y = 0; y < src.height && !stopped; ++y) {
    const std::uint8_t* s = src.row(y);
    std::uint8_t* d = out.row(y);
    // Runs of one colour are common; remember the last answer.
    int lastKey = -1, lastIndex = 0;
    for (int x = 0; x < src.width; ++x, s += 4, d += 4) {
      const int key = s[0] | (s[1] << 8) | (s[2] << 16);
      if (key != lastKey) {
        lastIndex = nearest.Find(s[2], s[1], s[0]);
        lastKey = key;
      }
      PutPixel(d, nearest.Color(lastIndex));
    }
    stopped = !ticker.rowDone();
  }
}

void Diffuse(const Image& src, Image& out, NearestColor& nearest, RowTicker& ticker,
             bool& stopped) {
  const int w = src.width;
  // Two rows of carried error with a pixel of margin on each side, three
  // channels (r, g, b) per pixel.
  std::vector<int> cur(static_cast<std::size_t>(w + 2) * 3), next(cur.size());
  for (int y = 0; y < src.height && !stopped; ++y) {
    std::fill(next.begin(), next.end(), 0);
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    const std::uint8_t* s = src.row(y);
    std::uint8_t* d = out.row(y);
    for (int i = 0; i < w; ++i) {
      const int x = forward ? i : w - 1 - i;
      const std::uint8_t* p = s + 4 * x;
      int* e = &cur[static_cast<std::size_t>(x + 1) * 3];
      const int v[3] = {p[2] * kOne + e[0], p[1] * kOne + e[1], p[0] * kOne + e[2]};
      int want[3];
      for (int c = 0; c < 3; ++c) want[c] = (std::clamp(v[c], kLow, kHigh) + kOne / 2) >> 4;
      const Rgb& got = nearest.Color(nearest.Find(want[0], want[1], want[2]));
      PutPixel(d + 4 * x, got);
      const int have[3] = {got.r, got.g, got.b};
      int* ahead = &cur[static_cast<std::size_t>(x + 1 + step) * 3];
      int* below = &next[static_cast<std::size_t>(x + 1) * 3];
      int* belowBehind = &next[static_cast<std::size_t>(x + 1 - step) * 3];
      int* belowAhead = &next[static_cast<std::size_t>(x + 1 + step) * 3];
      for (int c = 0; c < 3; ++c) {
        const int err = std::clamp(v[c], kLow, kHigh) - have[c] * kOne;
        const int e7 = err * 7 / 16, e3 = err * 3 / 16, e5 = err * 5 / 16;
        ahead[c] += e7;
        belowBehind[c] += e3;
        below[c] += e5;
        belowAhead[c] += err - e7 - e3 - e5;
      }
    }
    std::swap(cur, next);
    stopped = !ticker.rowDone();
  }
}

}  // namespace

Result<Image> MapToPalette(const Image& picture, std::span<const Rgb> palette, Mapping how,
                           const DecodeProgress& progress) {
  if (palette.empty() || palette.size() > 256 || picture.width < 0 || picture.height < 0 ||
      picture.pixels.size() < picture.stride() * static_cast<std::size_t>(picture.height)) {
    return ImageError::kCorrupt;
  }
  Image out;
  out.width = picture.width;
  out.height = picture.height;
  ReservePixels(out.pixels, picture.stride() * static_cast<std::size_t>(picture.height));
  out.pixels.resize(picture.stride() * static_cast<std::size_t>(picture.height));
  out.palette.assign(palette.begin(), palette.end());
  out.colorDepth = DepthForColors(static_cast<int>(palette.size()));
  NearestColor nearest(palette);
  RowTicker ticker(progress);
  bool stopped = false;
  if (how == Mapping::kDiffuse) {
    Diffuse(picture, out, nearest, ticker, stopped);
  } else {
    MapNearest(picture, out, nearest, ticker, stopped);
  }
  if (stopped) return ImageError::kBrokenOff;
  return out;
}

}  // namespace lumadex::imaging
