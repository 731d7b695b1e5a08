// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/library_rows.h"

#include <cstring>

#include "imaging/grey_box.h"
#include "imaging/orientation.h"

namespace lumadex::imaging {

// The library's rows are read through their own stride, so padding at a row's end is skipped; each
// output row holds the picture's width of four-byte pixels.
ImageError CopyRgbaRows(Image& img, const RgbaRows& rows, RowTicker& ticker) {
  for (int y = 0; y < img.height; ++y) {
    const std::uint8_t* src = rows.data + rows.stride * static_cast<std::size_t>(y);
    std::uint8_t* out = img.row(y);
    if (rows.bits == 8) {
      for (int x = 0; x < img.width; ++x, src += 4, out += 4) {
        // R, G, B, A becomes B, G, R, A: bytes 0 and 2 trade places, while G and alpha stay where
        // they are.
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
        out[3] = src[3];
      }
    } else {
      for (int x = 0; x < img.width; ++x, src += 8, out += 4) {
        std::uint16_t s[4];
        // Reading through memcpy does not rely on the alignment of the library's two-byte samples.
        // A 10-bit 512 becomes (512 * 255 + 511) / 1023 = 128.
        std::memcpy(s, src, sizeof s);
        out[0] = ReduceTo8Bits(s[2], rows.bits);
        out[1] = ReduceTo8Bits(s[1], rows.bits);
        out[2] = ReduceTo8Bits(s[0], rows.bits);
        out[3] = ReduceTo8Bits(s[3], rows.bits);
      }
    }
    // The ticker is asked after every row. On a stop, the rows below are left unfilled.
    if (!ticker.rowDone()) return ImageError::kBrokenOff;
  }
  return ImageError::kNone;
}

int OrientationOfIrotImir(int quarterTurns, int mirror) {
  // Rows: turns 0..3; columns: no mirror, top-bottom mirror, left-right.
  static constexpr int kTable[4][3] = {{1, 4, 2}, {8, 5, 7}, {3, 2, 4}, {6, 7, 5}};
  // The & 3 folds any count into 0..3, so 5 turns act as 1 and -1 acts as 3.
  const int turns = quarterTurns & 3;
  // A mirror of -1, or any value other than 0 or 1, picks the first column. For example, one turn
  // with no mirror gives 8.
  const int m = mirror == 0 ? 1 : mirror == 1 ? 2 : 0;
  return kTable[turns][m];
}

DecodeResult FinishFrame(Image img, const FrameFinish& finish) {
  std::span<std::uint8_t> px(img.pixels);
  // An embedded profile wins, and the coded colour counts only when there is none.
  if (!finish.icc.empty()) {
    ConvertIccToSrgb(px, finish.icc);
  } else if (finish.coded) {
    ConvertCodedToSrgb(px, *finish.coded);
  }
  if (finish.alpha) {
    BlendStraightOverGreyBox(px);
  } else {
    // Every fourth byte is set to 255, so that leftover A samples do nothing.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 0xff;
  }
  // Turning comes last, after the colour and alpha steps.
  return OrientUpright(std::move(img), finish.orientation);
}

}  // namespace lumadex::imaging
