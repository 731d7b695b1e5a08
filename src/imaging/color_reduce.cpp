// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/color_reduce.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "imaging/palettes.h"
#include "imaging/quantize.h"

namespace lumadex::imaging {
namespace {

// The picture's own colours in order of first appearance, or nothing when
// there are more than limit.
std::optional<std::vector<Rgb>> FewColors(const Image& picture, int limit) {
  std::vector<Rgb> colors;
  // This map is used only as a set of the colours already met; the mapped int is never read.
  std::unordered_map<std::uint32_t, int> seen;
  seen.reserve(static_cast<std::size_t>(limit) * 2);
  const std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
  const std::uint8_t* p = picture.pixels.data();
  // No 24-bit key equals this value, so the first pixel is always looked up.
  std::uint32_t last = 0xffffffffu;
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    // Alpha is ignored: two pixels that differ only in alpha count as one colour.
    const std::uint32_t key = p[0] | (p[1] << 8) | (p[2] << 16);
    // A run of equal neighbours skips the hash lookup after its first pixel.
    if (key == last) continue;
    last = key;
    if (seen.emplace(key, 0).second) {
      // This is the limit+1'th distinct colour, so the picture has too many.
      if (static_cast<int>(colors.size()) == limit) return std::nullopt;
      colors.push_back(Rgb{p[2], p[1], p[0]});
    }
  }
  return colors;
}

bool HasPixels(const Image& picture) {
  // The buffer must cover every row at the picture's stride before any pixel is read.
  return picture.width > 0 && picture.height > 0 &&
         picture.pixels.size() >= picture.stride() * static_cast<std::size_t>(picture.height);
}

}  // namespace

Result<Image> ReduceColors(const Image& picture, int maxColors, const ReduceOptions& options,
                           const DecodeProgress& progress) {
  // Out-of-range requests are pulled in: 1 becomes 2 and 300 becomes 256.
  maxColors = std::clamp(maxColors, 2, 256);
  if (!HasPixels(picture)) return ImageError::kCorrupt;
  if (auto own = FewColors(picture, maxColors)) {
    // Already few enough: keep every pixel, only give it the palette.
    Image out = picture;
    out.palette = std::move(*own);
    out.colorDepth = DepthForColors(static_cast<int>(out.palette.size()));
    // The ticker still reports each row, so the progress callback can stop even this copy-only
    // path.
    RowTicker ticker(progress);
    for (int y = 0; y < picture.height; ++y) {
      if (!ticker.rowDone()) return ImageError::kBrokenOff;
    }
    return out;
  }
  std::vector<Rgb> palette;
  // Exactly 16 colours without a chosen palette gives the fixed sixteen-colour set. Every other
  // count builds a palette from the picture itself.
  if (!options.choosePalette && maxColors == 16) {
    palette.assign(SixteenColors().begin(), SixteenColors().end());
  } else {
    palette = WuPalette(picture, maxColors);
  }
  return MapToPalette(picture, palette, options.dither ? Mapping::kDiffuse : Mapping::kNearest,
                      progress);
}

Image IncreaseColors(const Image& picture, int depth) {
  // A picture already at or above the requested depth is returned as it is. Otherwise only the
  // palette is dropped and the depth raised, and the pixels stay unchanged.
  if (picture.colorDepth >= depth) return picture;
  Image out = picture;
  out.palette.clear();
  out.colorDepth = depth;
  return out;
}

Result<Image> DitherPal(const Image& picture, const Image& holder, const DecodeProgress& progress) {
  // Diffusion against the holder's palette, with progress reporting. An empty palette is kCorrupt
  // here and in the two functions below.
  if (holder.palette.empty()) return ImageError::kCorrupt;
  return MapToPalette(picture, holder.palette, Mapping::kDiffuse, progress);
}

Result<Image> ConvertToPalette(const Image& picture, const Image& holder) {
  if (holder.palette.empty()) return ImageError::kCorrupt;
  // Each pixel goes to its nearest palette colour, without dithering or progress reporting.
  return MapToPalette(picture, holder.palette, Mapping::kNearest);
}

Result<Image> RemapPal(const Image& picture, const Image& source) {
  if (source.palette.empty()) return ImageError::kCorrupt;
  // Like DitherPal, but without progress reporting.
  return MapToPalette(picture, source.palette, Mapping::kDiffuse);
}

}  // namespace lumadex::imaging
