// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The error numbers of the image buffer. They share the program's one table
// of file-error messages, so each number is chosen by the message the user
// should see:
//
//   20101 kCorrupt        the file contradicts itself: bad signature, header
//                         fields out of range, a colour index beyond the
//                         colour table; anything a format library rejects,
//                         a JPEG with too many scans or warnings, a GIF
//                         without a picture or colour map.
//   20102 kNoMemory       the picture has more pixels than the caller's
//                         budget, or memory for it could not be had.
//   20103 kUnsupported    a well-formed file in a variant no decoder here
//                         reads (a bit depth, a compression, a header kind,
//                         a 12-bit JPEG, a TIFF sample layout libtiff's
//                         RGBA reader refuses).
//   20104 kTruncated      the data ends before the picture does, including a
//                         file too short for its claimed size even at the
//                         format's best compression.
//   20106 kUnknownFormat  no decoder recognises the content.
//   20107 kWriteFailed    a picture could not be written (JPEG or BMP), or
//                         the picture handed to the writer is empty.
//   20109 kBadSize        a side is zero or beyond the caller's maximum side.
//   20133 kUnsupportedCompression  a TIFF compression this libtiff lacks
//                         (LZW is always read).
//   20166 kBrokenOff      the program stopped the operation through its row
//                         callback; the one recoverable error, skipped by
//                         every caller.
//
// 20102 shows the low-memory message, 20107 and 20133 their own messages,
// and all the other numbers above the "problem reading" message.
#pragma once

namespace lumadex::imaging {

enum class ImageError : int {
  kNone = 0,
  kCorrupt = 20101,
  kNoMemory = 20102,
  kUnsupported = 20103,
  kTruncated = 20104,
  kUnknownFormat = 20106,
  kWriteFailed = 20107,
  kBadSize = 20109,
  kUnsupportedCompression = 20133,
  kBrokenOff = 20166,
};

// The number handed to the file-error messages.
constexpr int ErrorNumber(ImageError e) { return static_cast<int>(e); }

// True for the error of an operation the program broke off itself.
constexpr bool IsBrokenOff(int errorNumber) {
  return errorNumber == ErrorNumber(ImageError::kBrokenOff);
}
constexpr bool IsBrokenOff(ImageError e) { return e == ImageError::kBrokenOff; }

}  // namespace lumadex::imaging
