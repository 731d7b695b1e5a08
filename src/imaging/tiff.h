// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// TIFF files (".TIF") through libtiff: the first directory, stripped or
// tiled, in every compression this libtiff has (LZW included), turned
// upright by the orientation tag. Grey, RGB and CMYK samples wider than 8
// bits or in floating point, CIELab and pictures with an alpha sample are
// read through its strip and tile interface and converted here
// (tiff_samples.h); every other photometric interpretation its RGBA reader
// converts goes through that. Alpha is blended over the grey box colour.
//
// The decoder lives in the TIFF codec module, opened on the first decode or
// size read; the probe is the program's own. Without the module every
// decode and size read gives kUnsupported.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when the data starts with a TIFF (or BigTIFF) byte-order header.
bool ProbeTiff(std::span<const std::uint8_t> data);

// Size (upright) and depth (bits per sample x samples per pixel) from the
// first directory, checked as for a decode.
InfoResult ReadTiffInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the first picture. The picture, strip and tile sizes are checked
// against the limits before anything is allocated, and libtiff's own
// largest allocation is capped. Errors: kBadSize, kNoMemory,
// kUnsupportedCompression for a compression this libtiff lacks,
// kUnsupported for a sample layout neither reader takes, kTruncated when
// the data ends early, kCorrupt, kBrokenOff. libtiff's messages are
// swallowed.
DecodeResult DecodeTiff(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress = {});

// Writes the picture as an 8-bit RGB TIFF file, LZW compressed. False when
// the file cannot be written or the TIFF module is missing.
bool WriteTiff(const Image& img, const std::string& path);

}  // namespace lumadex::imaging
