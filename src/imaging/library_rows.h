// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The steps that the WebP, AVIF, HEIF and JPEG XL decoders share after
// their library has decoded a frame: the library's R, G, B, A rows (8 or
// 16 bits a sample) copied into the picture's layout with deep samples
// rounded to 8 bits, the colour description applied, transparency blended
// over the grey box, and the picture turned upright.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/color_profile.h"
#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// A sample of `bits` significant bits (1..16) rounded to the nearest of
// 0..255.
constexpr std::uint8_t ReduceTo8Bits(unsigned v, int bits) {
  if (bits == 8) return static_cast<std::uint8_t>(v);
  const unsigned max = (1u << bits) - 1;
  if (v > max) v = max;
  return static_cast<std::uint8_t>((v * 255u + max / 2) / max);
}

// Rows as a library hands them out: R, G, B, A interleaved, one byte a
// sample when bits is 8, else two bytes in the machine's order.
struct RgbaRows {
  const std::uint8_t* data = nullptr;
  std::size_t stride = 0;
  int bits = 8;
};

// Copies the rows into `img` (allocated at its size) as B, G, R, A with the
// alpha kept, one tick a row. kBrokenOff when the callback says stop.
ImageError CopyRgbaRows(Image& img, const RgbaRows& rows, RowTicker& ticker);

// The EXIF-style orientation (1..8) that turns a HEIF or AVIF picture
// upright: `quarterTurns` anticlockwise turns ('irot', 0..3) and then the
// mirror of 'imir' (-1 none, 0 top and bottom exchanged, 1 left and right).
int OrientationOfIrotImir(int quarterTurns, int mirror);

// How the decoded frame is finished.
struct FrameFinish {
  std::span<const std::uint8_t> icc;      // embedded profile, or empty
  std::optional<CodedColour> coded;       // coded colour, used without a profile
  bool alpha = false;                     // the A samples are meaningful
  int orientation = 1;                    // EXIF-style value, 1..8
};

// The colour description applied (ignored when unreadable), alpha blended
// over the grey box, X set to 255, and the picture turned upright.
DecodeResult FinishFrame(Image img, const FrameFinish& finish);

}  // namespace lumadex::imaging
