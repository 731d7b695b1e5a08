// SPDX-License-Identifier: GPL-3.0-or-later
// Small pictures built in code for the resampler and colour tests.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <tuple>

#include "imaging/image.h"

namespace lumadex::imaging::testing {

// A direct-colour picture whose pixel (x, y) is f(x, y).
inline Image MakePicture(int w, int h, const std::function<Rgb(int, int)>& f, int depth = 24) {
  Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = depth;
  img.pixels.resize(img.stride() * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) PutPixel(img.row(y) + 4 * x, f(x, y));
  }
  return img;
}

inline Image Constant(int w, int h, Rgb c) {
  return MakePicture(w, h, [c](int, int) { return c; });
}

// Smooth gradients with edges and a fixed pseudo-random grain: many colours,
// like a photo.
inline Image PhotoLike(int w, int h, std::uint32_t seed = 1) {
  std::uint32_t s = seed;
  auto grain = [&s]() {
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 24) % 21) - 10;
  };
  return MakePicture(w, h, [&](int x, int y) {
    auto c = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    const int edge = (x > w / 2) ? 60 : 0;
    return Rgb{c(x * 255 / w + grain()), c(y * 255 / h + edge + grain()),
               c((x + y) * 128 / (w + h) + 64 + grain())};
  });
}

inline std::set<std::tuple<int, int, int>> ColorsOf(const Image& img) {
  std::set<std::tuple<int, int, int>> s;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const Rgb c = img.at(x, y);
      s.emplace(c.r, c.g, c.b);
    }
  }
  return s;
}

// Mean of one channel (0 red, 1 green, 2 blue) over the picture.
inline double MeanOf(const Image& img, int channel) {
  double sum = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const Rgb c = img.at(x, y);
      sum += channel == 0 ? c.r : (channel == 1 ? c.g : c.b);
    }
  }
  return sum / (static_cast<double>(img.width) * img.height);
}

}  // namespace lumadex::imaging::testing
