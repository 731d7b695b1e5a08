// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// TIFF pictures that libtiff's RGBA reader gets wrong or refuses, read
// through its strip and tile interface with our own conversion: grey, RGB
// and CMYK samples of 8 to 32 bits (unsigned integers or floating point),
// grey and RGB samples of signed integers, CIELab, and alpha stored as an
// extra sample, contiguous or in planes of their own.
#pragma once

#include <tiffio.h>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when the first directory is a layout that ReadTiffSamples reads
// better than the RGBA reader: samples wider than 8 bits, signed or
// floating point, CIELab, or an alpha sample.
bool WantsSampleReader(TIFF* tif);

// Fills the picture (its stored size, rows top first) from the samples of
// the first directory, alpha blended over the grey box. Errors:
// kUnsupported for a layout it does not read, kCorrupt or kTruncated for
// data libtiff cannot decode, kBrokenOff.
// The caller's limits bound the rows held at once.
ImageError ReadTiffSamples(TIFF* tif, Image& img, const Limits& limits,
                           const DecodeProgress& progress);

}  // namespace lumadex::imaging
