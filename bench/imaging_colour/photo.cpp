// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "photo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumadex::bench {
namespace {

// A small deterministic generator, the same everywhere.
struct Rng {
  std::uint32_t s;
  std::uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
};

struct Shape {
  float cx, cy, rx, ry;  // centre and radii, in picture fractions
  float colour[3];
  float softness;        // 0 = hard edge
  bool disc;
};

// Grain from the pixel's position: no state, so rows can be made in any order.
float Grain(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u ^ seed;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xff) / 255.0f - 0.5f;
}

}  // namespace

imaging::Image MakePhoto(int width, int height, std::uint32_t seed) {
  Rng rng{seed * 2654435761u + 1u};
  float freq[3][3], phase[3][3], amp[3][3];
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 3; ++k) {
      freq[c][k] = 1.0f + 5.0f * rng.Unit();
      phase[c][k] = 6.2832f * rng.Unit();
      amp[c][k] = 18.0f + 25.0f * rng.Unit();
    }
  }
  std::vector<Shape> shapes(24);
  for (Shape& s : shapes) {
    s.cx = rng.Unit();
    s.cy = rng.Unit();
    s.rx = 0.03f + 0.15f * rng.Unit();
    s.ry = 0.03f + 0.15f * rng.Unit();
    for (float& c : s.colour) c = 255.0f * rng.Unit();
    s.softness = rng.Unit() < 0.5f ? 0.0f : 0.2f + 0.6f * rng.Unit();
    s.disc = rng.Unit() < 0.6f;
  }

  imaging::Image img;
  img.width = width;
  img.height = height;
  img.colorDepth = 24;
  img.pixels.resize(img.stride() * static_cast<std::size_t>(height));
  const float pi2 = 6.2832f;
  for (int y = 0; y < height; ++y) {
    const float v = static_cast<float>(y) / height;
    std::uint8_t* row = img.row(y);
    for (int x = 0; x < width; ++x) {
      const float u = static_cast<float>(x) / width;
      // Sky above, ground below, each with slow waves of colour.
      float c[3] = {v < 0.45f ? 90 + 120 * v : 120 + 60 * v, v < 0.45f ? 140 + 100 * v : 110 - 40 * v,
                    v < 0.45f ? 230 - 60 * v : 70 + 20 * u};
      for (int ch = 0; ch < 3; ++ch) {
        for (int k = 0; k < 3; ++k) {
          c[ch] += amp[ch][k] * 0.5f * std::sin(pi2 * freq[ch][k] * (k == 1 ? v : u) + phase[ch][k] + (k == 2 ? v * 3 : 0));
        }
      }
      for (const Shape& s : shapes) {
        const float dx = (u - s.cx) / s.rx, dy = (v - s.cy) / s.ry;
        const float d = s.disc ? std::sqrt(dx * dx + dy * dy) : std::max(std::fabs(dx), std::fabs(dy));
        if (d >= 1.0f) continue;
        const float a = s.softness > 0 ? std::min(1.0f, (1.0f - d) / s.softness) : 1.0f;
        // Shading across the shape, lighter at the top left.
        const float shade = 1.0f - 0.25f * (dx + dy) * 0.5f;
        for (int ch = 0; ch < 3; ++ch) c[ch] = c[ch] * (1 - a) + a * s.colour[ch] * shade;
      }
      // Fine texture in the lower right quarter, grain everywhere.
      const float texture = (u > 0.5f && v > 0.5f) ? 14.0f * std::sin(x * 0.9f) * std::sin(y * 0.7f) : 0.0f;
      const float g = 10.0f * Grain(x, y, seed);
      auto level = [&](int ch) {
        return static_cast<std::uint8_t>(std::clamp(c[ch] + texture + g + 0.5f, 0.0f, 255.0f));
      };
      const imaging::Rgb px{level(0), level(1), level(2)};
      imaging::PutPixel(row + 4 * x, px);
    }
  }
  return img;
}

}  // namespace lumadex::bench
