// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "psnr.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumadex::bench {
namespace {

// One channel as floats, blurred separably with edges repeated.
std::vector<float> Blurred(const imaging::Image& img, int channel, const std::vector<float>& k) {
  // The kernel has 2r+1 taps centred on index r.
  const int w = img.width, h = img.height, r = static_cast<int>(k.size() / 2);
  std::vector<float> plane(static_cast<std::size_t>(w) * h), tmp(plane.size());
  for (int y = 0; y < h; ++y) {
    // The channel is a byte offset inside each 4-byte pixel.
    for (int x = 0; x < w; ++x) plane[static_cast<std::size_t>(y) * w + x] = img.row(y)[4 * x + channel];
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float s = 0;
      // Horizontal pass: positions off the row are clamped to the edge pixel, so edges are
      // repeated.
      for (int i = -r; i <= r; ++i) s += k[i + r] * plane[static_cast<std::size_t>(y) * w + std::clamp(x + i, 0, w - 1)];
      tmp[static_cast<std::size_t>(y) * w + x] = s;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float s = 0;
      // The vertical pass reads the horizontal result and writes back into plane.
      for (int i = -r; i <= r; ++i) s += k[i + r] * tmp[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
      plane[static_cast<std::size_t>(y) * w + x] = s;
    }
  }
  return plane;
}

}  // namespace

double BlurredPsnr(const imaging::Image& a, const imaging::Image& b, double sigma) {
  // A zero width is refused too, which keeps the mean below from dividing by zero.
  if (a.width != b.width || a.height != b.height || a.width <= 0) return -1.0;
  // The radius is 3 sigma rounded up, at least 1: sigma 1.5 gives r = 5 and 11 taps.
  const int r = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<float> k(2 * r + 1);
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[i + r] = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
  // The weights are normalised to sum to 1, so flat areas keep their level.
  for (float& v : k) v = static_cast<float>(v / sum);
  double se = 0;
  for (int c = 0; c < 3; ++c) {
    const std::vector<float> pa = Blurred(a, c, k), pb = Blurred(b, c, k);
    for (std::size_t i = 0; i < pa.size(); ++i) se += double(pa[i] - pb[i]) * (pa[i] - pb[i]);
  }
  const double mse = se / (3.0 * a.width * a.height);
  // Identical blurred pictures give 99 instead of infinity. An mse of 1 gives 10 log10(65025),
  // about 48.1 dB.
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace lumadex::bench
