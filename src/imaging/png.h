// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// PNG files (".PNG") through libpng: palette, grey, grey with alpha, RGB and
// RGBA at every bit depth (16-bit channels keep their high byte), Adam7
// interlaced, with tRNS transparency. Transparent and partly transparent
// pixels are blended over the grey box colour that icons are shown on,
// since the picture buffer has no alpha.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// Largest ancillary chunk libpng may hold in memory (text, colour profiles).
inline constexpr std::size_t kMaxPngChunkBytes = 8u << 20;

// True when the data starts with the PNG signature.
bool ProbePng(std::span<const std::uint8_t> data);

// Size and depth (bit depth x channels as stored) from the header.
InfoResult ReadPngInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the whole picture. The size in the header is checked against the
// limits before libpng is started. Errors: kBadSize, kNoMemory, kTruncated
// when the data ends early, kCorrupt for anything libpng rejects (bad CRC of
// a critical chunk, bad compressed data, too little image data), kBrokenOff.
// Pictures of up to 8 bits keep their colour table (blended over the grey
// box where tRNS makes entries transparent) or grey ramp.
DecodeResult DecodePng(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
