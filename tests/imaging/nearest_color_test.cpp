// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/nearest_color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "imaging/colour_pictures.h"
#include "imaging/quantize.h"

namespace lumadex::imaging {
namespace {

// Reference answer for Find: it checks every entry by squared distance, held in long. The strict
// "<" keeps the first index when two entries tie, and bestDist of -1 means nothing has been seen
// yet. An empty palette gives 0.
int BruteForce(const std::vector<Rgb>& palette, int r, int g, int b) {
  int best = 0;
  long bestDist = -1;
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    const long dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

// The parameter is used both as the palette size and as the seed of the random generator.
class NearestColorMatches : public ::testing::TestWithParam<int> {};

// Random palettes with repeated entries (ties go to the lowest index) and
// colours from the whole reach, beyond the cube included.
TEST_P(NearestColorMatches, AFullSearch) {
  std::mt19937 rng(GetParam());
  std::vector<Rgb> palette(static_cast<std::size_t>(GetParam()));
  for (Rgb& c : palette) {
    c = Rgb{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
  }
  // For palettes of more than three entries the last entry copies entry 1, so a tie is certain.
  // Find must then return 1, as BruteForce does.
  if (palette.size() > 3) palette[palette.size() - 1] = palette[1];
  NearestColor nearest(palette);
  // Each channel is drawn from lo up to 255 + kReach inclusive, which is span values in all, so
  // colours outside 0..255 are tested too.
  const int lo = -NearestColor::kReach, span = 256 + 2 * NearestColor::kReach;
  for (int i = 0; i < 20000; ++i) {
    const int r = lo + static_cast<int>(rng() % span), g = lo + static_cast<int>(rng() % span),
              b = lo + static_cast<int>(rng() % span);
    // ASSERT stops at the first mismatch and prints the colour that caused it.
    ASSERT_EQ(nearest.Find(r, g, b), BruteForce(palette, r, g, b)) << r << "," << g << "," << b;
  }
}

// Sizes 1 and 2 get no copied entry, since that needs more than three entries.
INSTANTIATE_TEST_SUITE_P(PaletteSizes, NearestColorMatches, ::testing::Values(1, 2, 16, 17, 236, 256));

// Each 20 x 20 quadrant takes one centre through (x / 20) + 2 * (y / 20), so index 0 is top left
// and 3 is bottom right. The linear congruential step gives a jitter of -4..4 from its top byte,
// added the same to all three channels. Channels stay between 26 and 234, so the uint8 cast never
// wraps, and each mean should fall within 2 of its centre.
TEST(WuPalette, FindsTheMeansOfSeparateClusters) {
  const Rgb centres[4] = {{30, 40, 200}, {220, 30, 30}, {40, 210, 60}, {230, 230, 220}};
  std::uint32_t s = 9;
  const Image img = testing::MakePicture(40, 40, [&](int x, int y) {
    s = s * 1664525u + 1013904223u;
    const int jitter = static_cast<int>((s >> 24) % 9) - 4;
    const Rgb c = centres[(x / 20) + 2 * (y / 20)];
    auto j = [&](int v) { return static_cast<std::uint8_t>(v + jitter); };
    return Rgb{j(c.r), j(c.g), j(c.b)};
  });
  const std::vector<Rgb> palette = WuPalette(img, 4);
  ASSERT_EQ(palette.size(), 4u);
  for (const Rgb& c : centres) {
    const bool found = std::any_of(palette.begin(), palette.end(), [&](const Rgb& p) {
      return std::abs(p.r - c.r) <= 2 && std::abs(p.g - c.g) <= 2 && std::abs(p.b - c.b) <= 2;
    });
    EXPECT_TRUE(found) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

// A picture with two colours gives two entries even when 16 are asked for, and an empty Image
// gives an empty palette.
TEST(WuPalette, NeverMoreBoxesThanColours) {
  const Image two = testing::MakePicture(8, 8, [](int x, int) { return x < 4 ? Rgb{1, 2, 3} : Rgb{200, 100, 50}; });
  EXPECT_EQ(WuPalette(two, 16).size(), 2u);
  EXPECT_TRUE(WuPalette(Image{}, 16).empty());
}

}  // namespace
}  // namespace lumadex::imaging
