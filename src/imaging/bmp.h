// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Windows and OS/2 bitmaps (".BMP", ".RLE"): 1, 2, 4 and 8 bits with a
// colour table, 16 and 32 bits with channel masks (and an alpha mask), 24
// bits, 64 bits of linear-light colour with alpha, RLE8, RLE4 and OS/2's
// RLE24, a JPEG or PNG file as the pixel data, bottom-up and top-down, core, info and OS/2
// 2.x headers, and the first bitmap of an OS/2 bitmap array. Where the file declares alpha
// the picture is blended over the grey box; alpha that is zero everywhere
// is taken as unset and the picture stays opaque.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/bmp_header.h"
#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when the data starts like a bitmap file (the "BM" signature) or an
// OS/2 bitmap array whose first member is one.
bool ProbeBmp(std::span<const std::uint8_t> data);

// Size and depth from the headers, fully checked as for a decode.
InfoResult ReadBmpInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the whole picture. Errors: those of the header check, kCorrupt for
// a colour index beyond the colour table, kTruncated, kBrokenOff.
DecodeResult DecodeBmp(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

// A decoded bitmap before blending: with hasAlpha each pixel's fourth byte
// is its straight alpha, else 255.
struct BmpPicture {
  Image image;
  bool hasAlpha = false;
};

// Decodes the whole picture and leaves its alpha unblended, for readers
// that combine it with more (an icon's mask). Errors as DecodeBmp.
Result<BmpPicture> DecodeBmpKeepingAlpha(std::span<const std::uint8_t> data, const Limits& limits,
                                         const DecodeProgress& progress, BmpFourthByte fourth);

}  // namespace lumadex::imaging
