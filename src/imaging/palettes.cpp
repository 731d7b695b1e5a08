// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/palettes.h"

#include <algorithm>

namespace lumadex::imaging {
namespace {

// The first ten entries open the common palette and the last ten close it, at 246..255.
constexpr std::array<Rgb, 20> kSystem = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

// Cube colours that are left out: most duplicate a static colour.
constexpr std::array<Rgb, 8> kCubeLeftOut = {{
    {0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255},
    {255, 0, 0}, {255, 40, 255}, {255, 255, 0}, {255, 255, 255},
}};

// These fill the last 14 free slots, 232..245.
constexpr std::array<Rgb, 14> kDarkTones = {{
    {24, 0, 8},   {66, 0, 16},   {24, 24, 8},  {16, 24, 41}, {82, 0, 16},
    {49, 16, 49}, {16, 41, 33},  {57, 24, 16}, {0, 49, 49},  {66, 16, 49},
    {33, 33, 66}, {49, 33, 33},  {82, 16, 49}, {16, 49, 57},
}};

std::array<Rgb, 256> MakeCommon() {
  std::array<Rgb, 256> p{};
  // The slots fill in order: 10 system colours, then 208 cube colours, then 14 greys and 14 dark
  // tones. Since 10 + 208 + 14 + 14 = 246, the array ends where the closing system colours begin.
  for (int i = 0; i < 10; ++i) {
    p[i] = kSystem[i];
    p[246 + i] = kSystem[10 + i];
  }
  constexpr std::uint8_t kLevels[6] = {0, 40, 90, 142, 197, 255};
  int next = 10;
  for (std::uint8_t r : kLevels) {
    for (std::uint8_t g : kLevels) {
      for (std::uint8_t b : kLevels) {
        const Rgb c{r, g, b};
        // All eight left-out colours lie on the 6 x 6 x 6 grid, so 216 - 8 = 208 cube entries
        // remain.
        if (std::find(kCubeLeftOut.begin(), kCubeLeftOut.end(), c) != kCubeLeftOut.end()) continue;
        p[next++] = c;
      }
    }
  }
  for (int k = 1; k <= 14; ++k) {
    // The greys run from 17 to 238; black and white come from the system colours.
    const auto v = static_cast<std::uint8_t>(k * 17);
    p[next++] = Rgb{v, v, v};
  }
  for (const Rgb& c : kDarkTones) p[next++] = c;
  return p;
}

}  // namespace

const std::array<Rgb, 20>& SystemColors() { return kSystem; }

const std::array<Rgb, 256>& CommonPaletteColors() {
  // The common palette is built once, on the first call.
  static const std::array<Rgb, 256> common = MakeCommon();
  return common;
}

const std::array<Rgb, 16>& SixteenColors() {
  static constexpr std::array<Rgb, 16> sixteen = {{
      {0, 0, 0},       {128, 0, 0},   {0, 128, 0}, {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
      {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
  }};
  return sixteen;
}

int DepthForColors(int colors) {
  // This gives the fewest bits a pixel that index that many colours: 5 colours need 3 bits, and
  // anything over 16 takes 8.
  if (colors <= 2) return 1;
  if (colors <= 4) return 2;
  if (colors <= 8) return 3;
  if (colors <= 16) return 4;
  return 8;
}

Image CreatePalette(std::span<const Rgb> colors) {
  Image holder;
  // Colours beyond the 256th are dropped.
  const std::size_t n = std::min<std::size_t>(colors.size(), 256);
  holder.palette.assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(n));
  holder.colorDepth = DepthForColors(static_cast<int>(n));
  return holder;
}

Image BuildCommonPalette() { return CreatePalette(CommonPaletteColors()); }

Image BuildSixteenColorPalette() { return CreatePalette(SixteenColors()); }

Image AddSystemColors(const Image& picture) {
  // A palette of 236 entries plus the 20 system colours fills exactly 256. An empty or longer
  // palette is returned unchanged.
  if (picture.palette.empty() || picture.palette.size() > 236) return picture;
  Image out = picture;
  // The result is system colours at 0..9, the picture's entries from 10 on, and the other system
  // colours at 246..255. Any slots in between stay Rgb{}.
  out.palette.assign(256, Rgb{});
  std::copy(kSystem.begin(), kSystem.begin() + 10, out.palette.begin());
  std::copy(picture.palette.begin(), picture.palette.end(), out.palette.begin() + 10);
  std::copy(kSystem.begin() + 10, kSystem.end(), out.palette.begin() + 246);
  out.colorDepth = 8;
  return out;
}

}  // namespace lumadex::imaging
