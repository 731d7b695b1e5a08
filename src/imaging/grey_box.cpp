// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/grey_box.h"

namespace lumadex::imaging {
namespace {

std::uint8_t Straight(int c, int a, int grey) {
  return static_cast<std::uint8_t>((c * a + grey * (255 - a) + 127) / 255);
}

std::uint8_t Premultiplied(int c, int a, int grey) {
  int v = c + (grey * (255 - a) + 127) / 255;
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

}  // namespace

void BlendStraightOverGreyBox(std::span<std::uint8_t> bgra) {
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
    int a = bgra[i + 3];
    if (a == 255) continue;
    bgra[i] = Straight(bgra[i], a, kGreyBox.b);
    bgra[i + 1] = Straight(bgra[i + 1], a, kGreyBox.g);
    bgra[i + 2] = Straight(bgra[i + 2], a, kGreyBox.r);
    bgra[i + 3] = 255;
  }
}

void BlendPremultipliedOverGreyBox(std::span<std::uint8_t> bgra) {
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
    int a = bgra[i + 3];
    if (a == 255) continue;
    bgra[i] = Premultiplied(bgra[i], a, kGreyBox.b);
    bgra[i + 1] = Premultiplied(bgra[i + 1], a, kGreyBox.g);
    bgra[i + 2] = Premultiplied(bgra[i + 2], a, kGreyBox.r);
    bgra[i + 3] = 255;
  }
}

Rgb OverGreyBox(Rgb c, std::uint8_t alpha) {
  return Rgb{Straight(c.r, alpha, kGreyBox.r), Straight(c.g, alpha, kGreyBox.g),
             Straight(c.b, alpha, kGreyBox.b)};
}

}  // namespace lumadex::imaging
