// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/bmp.h"

#include <new>
#include <vector>

#include "imaging/bmp_header.h"
#include "imaging/bmp_pixels.h"
#include "imaging/bmp_rle.h"
#include "imaging/grey_box.h"
#include "imaging/jpeg.h"
#include "imaging/png.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

// The image row that file row r lands in.
int TargetRow(const BmpHeader& h, int r) { return h.topDown ? r : h.info.height - 1 - r; }

// Decodes an uncompressed or masked picture one file row at a time: each row starts rowStride
// bytes after the one before, and the unpacker is chosen by depth, with colour-table lookups for 8
// bits and fewer and channel masks for 16 and 32 bits. Every row is reported to the ticker, and a
// stop request ends the decode with kBrokenOff.
ImageError DecodeRows(std::span<const std::uint8_t> data, const BmpHeader& h, Image& img,
                      RowTicker& ticker) {
  const int bits = h.info.colorDepth;
  // Only the bytes that hold pixels are read, never the row padding, so a last row that lacks its
  // padding still decodes; a width of 10 at 1 bit gives (10 + 7) / 8 = 2 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(h.info.width) * bits + 7) / 8;
  for (int r = 0; r < h.info.height; ++r) {
    auto src = data.subspan(h.pixelOffset + static_cast<std::size_t>(r) * h.rowStride, rowBytes);
    // File rows run bottom-up unless the header says top-down, so row 0 of a bottom-up file lands
    // in the image's last row.
    std::uint8_t* dst = img.row(TargetRow(h, r));
    if (bits <= 8) {
      if (auto e = UnpackIndexedRow(src, bits, h.info.width, h.palette, dst); e != ImageError::kNone)
        return e;
    } else if (bits == 24) {
      UnpackBgrRow(src, h.info.width, dst);
    } else if (bits == 64) {
      Unpack64Row(src, h.info.width, dst);
    } else {
      UnpackMaskedRow(src, bits, h.info.width, h, dst);
    }
    if (!ticker.rowDone()) return ImageError::kBrokenOff;
  }
  return ImageError::kNone;
}

// Expands the run codes into a whole-picture buffer first, then converts it row by row. The buffer
// holds one byte per pixel, which is a colour index for RLE8 and RLE4, or three bytes per pixel in
// B, G, R order for RLE24.
ImageError DecodeRle(std::span<const std::uint8_t> data, const BmpHeader& h, Image& img,
                     RowTicker& ticker) {
  const bool colours = h.compression == BmpCompression::kRle24;
  const std::size_t unit = colours ? 3 : 1;
  const std::size_t w = static_cast<std::size_t>(h.info.width);
  std::vector<std::uint8_t> indices;
  try {
    // A failed allocation becomes kNoMemory instead of an exception leaving the decoder.
    indices.resize(w * static_cast<std::size_t>(h.info.height) * unit);
  } catch (const std::bad_alloc&) {
    return ImageError::kNoMemory;
  }
  int bits = colours ? 24 : h.compression == BmpCompression::kRle8 ? 8 : 4;
  // The run codes are every byte from the pixel offset to the end of the file.
  auto codes = data.subspan(h.pixelOffset, h.pixelBytes);
  if (auto e = ExpandBmpRle(codes, bits, h.info.width, h.info.height, indices, ticker);
      e != ImageError::kNone)
    return e;
  for (int r = 0; r < h.info.height; ++r) {
    auto src = std::span<const std::uint8_t>(indices).subspan(static_cast<std::size_t>(r) * w * unit,
                                                              w * unit);
    std::uint8_t* dst = img.row(TargetRow(h, r));
    if (colours) {
      UnpackBgrRow(src, h.info.width, dst);
      continue;
    }
    // The expanded indices are one a byte even for RLE4, so rows are read as 8-bit; an unpacker
    // error, such as an index past the colour table, ends the decode.
    if (auto e = UnpackIndexedRow(src, 8, h.info.width, h.palette, dst); e != ImageError::kNone)
      return e;
  }
  return ImageError::kNone;
}

// True when some pixel's alpha is not zero. A file whose alpha is zero
// everywhere was written by a program that left the field unset; such a
// picture is shown opaque.
bool AnyAlpha(const Image& img) {
  // Byte 3 of each 4-byte pixel is its alpha, so the scan steps over the colour bytes.
  for (std::size_t i = 3; i < img.pixels.size(); i += Image::kBytesPerPixel)
    if (img.pixels[i] != 0) return true;
  return false;
}

void MakeOpaque(Image& img) {
  for (std::size_t i = 3; i < img.pixels.size(); i += Image::kBytesPerPixel) img.pixels[i] = 255;
}

// A bitmap that holds a whole JPEG or PNG file as its pixel data.
Result<BmpPicture> DecodeEmbedded(std::span<const std::uint8_t> data, const BmpHeader& h,
                                  const Limits& limits, const DecodeProgress& progress) {
  // The embedded file runs from the pixel offset to the end of the bitmap.
  auto inner = data.subspan(h.pixelOffset, h.pixelBytes);
  DecodeResult r = h.compression == BmpCompression::kJpeg ? DecodeJpeg(inner, limits, progress)
                                                          : DecodePng(inner, limits, progress);
  // Any failure of the inner decoder other than a stop is reported as a corrupt bitmap.
  if (!r) return r.error() == ImageError::kBrokenOff ? r.error() : ImageError::kCorrupt;
  return BmpPicture{std::move(r.value()), false};
}

// An OS/2 bitmap array ("BA") holds bitmap files one after another, each
// behind a 14-byte array header, with pixel offsets counted from the start
// of the array. The first bitmap is the picture: its bytes, and how far its
// offsets reach back before them.
struct Unwrapped {
  std::span<const std::uint8_t> file;
  std::size_t offsetBase = 0;
};

// Needs more than 16 bytes, so that the inner "BM" header lies in the data. The 14 returned as the
// base is subtracted from the inner header's pixel offset, which counts from the array's start.
Unwrapped Unwrap(std::span<const std::uint8_t> data) {
  constexpr std::size_t kArrayHeaderSize = 14;
  if (data.size() > kArrayHeaderSize + 2 && data[0] == 'B' && data[1] == 'A')
    return {data.subspan(kArrayHeaderSize), kArrayHeaderSize};
  return {data, 0};
}

}  // namespace

Result<BmpPicture> DecodeBmpKeepingAlpha(std::span<const std::uint8_t> whole, const Limits& limits,
                                         const DecodeProgress& progress, BmpFourthByte fourth) {
  auto [data, offsetBase] = Unwrap(whole);
  auto h = ParseBmpHeader(data, limits, fourth, offsetBase);
  if (!h) return h.error();
  if (h->compression == BmpCompression::kJpeg || h->compression == BmpCompression::kPng)
    return DecodeEmbedded(data, h.value(), limits, progress);
  auto img = AllocateImage(h->info);
  if (!img) return img.error();
  RowTicker ticker(progress);
  bool rle = h->compression == BmpCompression::kRle8 || h->compression == BmpCompression::kRle4 ||
             h->compression == BmpCompression::kRle24;
  ImageError e = rle ? DecodeRle(data, h.value(), img.value(), ticker)
                     : DecodeRows(data, h.value(), img.value(), ticker);
  if (e != ImageError::kNone) return e;
  // The palette is moved only after the rows are decoded, because the unpackers read it from the
  // header during the decode.
  img->palette = std::move(h->palette);
  bool alpha = h->alpha.bits != 0 && AnyAlpha(img.value());
  // Alpha that the header declares but that is zero everywhere is set to 255, so the fourth byte
  // reads as opaque, as BmpPicture promises.
  if (h->alpha.bits != 0 && !alpha) MakeOpaque(img.value());
  return BmpPicture{std::move(img.value()), alpha};
}

InfoResult ReadBmpInfo(std::span<const std::uint8_t> whole, const Limits& limits) {
  auto [data, offsetBase] = Unwrap(whole);
  // The fourth byte is not taken as alpha here, since only the size and depth are returned.
  auto h = ParseBmpHeader(data, limits, BmpFourthByte::kIgnored, offsetBase);
  if (!h) return h.error();
  return h->info;
}

DecodeResult DecodeBmp(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  auto r = DecodeBmpKeepingAlpha(data, limits, progress, BmpFourthByte::kIgnored);
  if (!r) return r.error();
  if (r->hasAlpha) BlendStraightOverGreyBox(r->image.pixels);
  return std::move(r->image);
}

}  // namespace lumadex::imaging
