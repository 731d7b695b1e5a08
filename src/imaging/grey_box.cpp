// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/grey_box.h"

namespace lumadex::imaging {
namespace {

std::uint8_t Straight(int c, int a, int grey) {
  // Adding 127 before dividing by 255 rounds to the nearest level: c = 0 and a = 128 over grey 192
  // gives (192 * 127 + 127) / 255 = 96.
  return static_cast<std::uint8_t>((c * a + grey * (255 - a) + 127) / 255);
}

std::uint8_t Premultiplied(int c, int a, int grey) {
  // The colour already holds its share, so only the grey's is added; a colour above its alpha can
  // pass 255, as 255 at a = 0 gives 447, hence the cap.
  int v = c + (grey * (255 - a) + 127) / 255;
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

// Blends every pixel that is not opaque over the grey box with `blend`.
template <typename Blend>
void BlendEach(std::span<std::uint8_t> bgra, Blend blend) {
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
    int a = bgra[i + 3];
    // Opaque pixels stay as they are, and every blended pixel is made opaque, so a second pass
    // changes nothing.
    if (a == 255) continue;
    // The bytes run B, G, R, so each is blended with the grey box's matching channel.
    bgra[i] = blend(bgra[i], a, kGreyBox.b);
    bgra[i + 1] = blend(bgra[i + 1], a, kGreyBox.g);
    bgra[i + 2] = blend(bgra[i + 2], a, kGreyBox.r);
    bgra[i + 3] = 255;
  }
}

}  // namespace

void BlendStraightOverGreyBox(std::span<std::uint8_t> bgra) { BlendEach(bgra, Straight); }

void BlendPremultipliedOverGreyBox(std::span<std::uint8_t> bgra) { BlendEach(bgra, Premultiplied); }

Rgb OverGreyBox(Rgb c, std::uint8_t alpha) {
  return Rgb{Straight(c.r, alpha, kGreyBox.r), Straight(c.g, alpha, kGreyBox.g),
             Straight(c.b, alpha, kGreyBox.b)};
}

}  // namespace lumadex::imaging
