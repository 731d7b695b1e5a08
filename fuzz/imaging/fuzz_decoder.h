// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The body shared by the image decoder fuzzers: probe, read the header,
// decode, and abort when the results disagree with each other.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "imaging/decode_by_content.h"

namespace lumadex::imaging {

// Sides as in the program; a pixel budget of 64 x 64 keeps each run fast
// (the per-pixel loops dominate), while a 4096 x 1 row still reaches the
// wide-row arithmetic.
inline Limits FuzzLimits() { return Limits{.maxPixels = 4096}; }

inline bool KnownError(ImageError e) {
  switch (e) {
    case ImageError::kCorrupt: case ImageError::kNoMemory: case ImageError::kUnsupported:
    case ImageError::kTruncated: case ImageError::kUnknownFormat: case ImageError::kBadSize:
    case ImageError::kBrokenOff: case ImageError::kUnsupportedCompression: return true;
    default: return false;
  }
}

inline int FuzzDecoder(const ContentDecoder& d, const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> in(data, size);
  d.probe(in);
  const Limits limits = FuzzLimits();
  InfoResult info = d.info(in, limits);
  // Inputs of odd length stop the decode after 48 rows, to reach the
  // break-off paths too.
  bool stopEarly = size % 2 == 1;
  DecodeProgress progress{[stopEarly](int rows) { return !stopEarly || rows < 48; }, 16};
  DecodeResult img = d.decode(in, limits, progress);
  if (!img.ok()) {
    if (!KnownError(img.error())) std::abort();
    return 0;
  }
  if (!info.ok() || info->width != img->width || info->height != img->height ||
      info->colorDepth != img->colorDepth)
    std::abort();
  if (img->pixels.size() != img->stride() * static_cast<std::size_t>(img->height)) std::abort();
  if (img->palette.size() > 256) std::abort();
  return 0;
}

}  // namespace lumadex::imaging
