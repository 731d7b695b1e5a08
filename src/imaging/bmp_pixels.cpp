// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/bmp_pixels.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace lumadex::imaging {
namespace {

// One channel scaled to 0..255. Fields of up to ten bits go to the nearest
// level, so that a field's largest value is 255; wider fields keep their
// top eight bits. Both match the renderings that the BMP suite ships.
std::uint8_t Channel(std::uint32_t px, const BmpChannel& c) {
  // A channel with no bits, such as an undeclared alpha, reads as 0 whatever the pixel holds.
  if (c.bits == 0) return 0;
  // v is the field's raw value, 0 to 2^bits - 1.
  std::uint64_t v = (px & c.mask) >> c.shift;
  if (c.bits == 8) return static_cast<std::uint8_t>(v);
  // Wider fields drop their low bits: a 16-bit field of 0xffff shifts right by 8 to give 255.
  if (c.bits > 10) return static_cast<std::uint8_t>(v >> (c.bits - 8));
  std::uint64_t max = (std::uint64_t{1} << c.bits) - 1;
  // This rounds to the nearest of 256 levels. For a 5-bit field max is 31, so v = 31 gives (7905 +
  // 15) / 31 = 255 and v = 16 gives (4080 + 15) / 31 = 132.
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

}  // namespace

void UnpackMaskedRow(std::span<const std::uint8_t> src, int bits, int width,
                     const BmpHeader& h, std::uint8_t* dst) {
  // Two bytes a pixel for 16 bits and four for 32; the assert checks that the row holds width
  // pixels.
  const std::size_t step = bits / 8;
  assert(static_cast<std::size_t>(width) * step <= src.size());
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* s = src.data() + static_cast<std::size_t>(x) * step;
    // Pixels are little-endian. The upper two bytes are read only for 32-bit pixels.
    std::uint32_t px = s[0] | (s[1] << 8);
    if (step == 4) px |= (static_cast<std::uint32_t>(s[2]) << 16) | (static_cast<std::uint32_t>(s[3]) << 24);
    std::uint8_t* p = dst + static_cast<std::size_t>(x) * Image::kBytesPerPixel;
    PutPixel(p, Rgb{Channel(px, h.red), Channel(px, h.green), Channel(px, h.blue)});
    // The fourth byte is overwritten only when the header declares an alpha mask.
    if (h.alpha.bits != 0) p[3] = Channel(px, h.alpha);
  }
}

void Unpack64Row(std::span<const std::uint8_t> src, int width, std::uint8_t* dst) {
  assert(static_cast<std::size_t>(width) * 8 <= src.size());
  auto unit = [](const std::uint8_t* s) {
    // The sample is signed, with 8192 standing for 1.0. Negative values clamp to 0, and values
    // above 8192 clamp to 1.
    auto v = static_cast<std::int16_t>(s[0] | (s[1] << 8));
    return std::clamp(v / 8192.0, 0.0, 1.0);
  };
  auto srgb = [](double c) {
    // The sRGB encoding curve: linear below 0.0031308, a 1/2.4 power above it.
    double e = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(e * 255));
  };
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* s = src.data() + static_cast<std::size_t>(x) * 8;
    std::uint8_t* p = dst + static_cast<std::size_t>(x) * Image::kBytesPerPixel;
    PutPixel(p, Rgb{srgb(unit(s + 4)), srgb(unit(s + 2)), srgb(unit(s))});
    // Alpha is not a light level, so it is scaled to 0..255 without the sRGB curve.
    p[3] = static_cast<std::uint8_t>(std::lround(unit(s + 6) * 255));
  }
}

void UnpackBgrRow(std::span<const std::uint8_t> src, int width, std::uint8_t* dst) {
  assert(static_cast<std::size_t>(width) * 3 <= src.size());
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* s = src.data() + static_cast<std::size_t>(x) * 3;
    // The file stores blue first, so the bytes are reversed into Rgb's red, green, blue order.
    PutPixel(dst + static_cast<std::size_t>(x) * Image::kBytesPerPixel, Rgb{s[2], s[1], s[0]});
  }
}

}  // namespace lumadex::imaging
