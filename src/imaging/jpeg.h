// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// JPEG files (".JPG") through libjpeg-turbo: grey, YCbCr and RGB, CMYK and
// YCCK (also as Adobe applications write them, inverted), baseline and
// progressive, turned upright by their EXIF orientation. Decoding can
// scale down by M/8 inside the codec, far cheaper than decoding the whole
// picture and resampling it.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/row_handover.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// Progressive files with more scans than this are refused as corrupt: every
// scan passes over the whole picture, and a small file can hold thousands.
inline constexpr int kMaxJpegScans = 200;

// True when the data starts with a JPEG start-of-image and a marker.
bool ProbeJpeg(std::span<const std::uint8_t> data);

// Size (upright) and depth from the headers: 8 for grey, 24 for colour.
InfoResult ReadJpegInfo(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes the whole picture at full size. Errors: kBadSize and kNoMemory for
// a picture beyond the limits (checked before the codec allocates),
// kTruncated when the data ends before the last row, kCorrupt for data the
// codec rejects, for too many warnings or scans, kUnsupported for 12-bit and
// arithmetic-coded files or unknown colour spaces, kBrokenOff.
DecodeResult DecodeJpeg(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress = {});

// The smallest upright size a scaled decode must not go below.
struct JpegTarget {
  int width = 1;
  int height = 1;
};

// A scale as a fraction; the codec decodes at the smallest M/8 (M = 1..8)
// not below it, so 1/2, 1/4 and 1/8 are exact.
struct JpegScale {
  int num = 1;
  int denom = 1;
};

// The numerator M (1..8) of the smallest scale M/8 at which a picture of
// fileWidth x fileHeight keeps at least target's sides, or 8 when none
// smaller does. The codec rounds scaled sides up.
int JpegEighthsFor(int fileWidth, int fileHeight, JpegTarget target);

// The scale at or above M/8 that the codec decodes fastest: 1/8, 1/4, 1/2
// and the full size have vector code, and the scales between take longer
// than the next of those (3/8 longer than 1/2, 5/8 to 7/8 longer than the
// whole picture).
int FastEighthsFrom(int eighths);

// True when a picture fitted to `fitted` is at most half the file's upright
// size each way: then a scaled decode saves most of the work and loses
// nothing the fitted picture could show.
bool WorthDecodingScaled(int fileWidth, int fileHeight, JpegTarget fitted);

// Decodes at the smallest scale M/8 whose upright size is not below the
// target; a picture stored upright at the fastest scale at or above that
// (FastEighthsFrom), one to be turned at that smallest scale, since it is
// held whole to be turned. Errors as DecodeJpeg. The limits apply to the
// file's full size.
DecodeResult DecodeJpegScaled(std::span<const std::uint8_t> data, const Limits& limits,
                              JpegTarget target, const DecodeProgress& progress = {});

// The same, announcing the picture on `rows` before its first row and each
// row as soon as it is final, for readers on other threads. Where their
// plan passes the rows through the handover's ring, the result has the
// decoded size and depth and no pixels; otherwise the attached picture is
// the one returned when the orientation is 1, and the handover keeps a
// failed decode's picture alive. The caller ends the handover once this
// returns.
DecodeResult DecodeJpegScaled(std::span<const std::uint8_t> data, const Limits& limits,
                              JpegTarget target, const DecodeProgress& progress, RowHandover& rows);

// Decodes at a given scale (rounded up to the next M/8, at most 1).
DecodeResult DecodeJpegScaled(std::span<const std::uint8_t> data, const Limits& limits,
                              JpegScale scale, const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
