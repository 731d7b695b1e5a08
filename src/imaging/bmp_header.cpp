// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/bmp_header.h"

#include <algorithm>
#include <bit>

#include "common/bytes.h"
#include "imaging/bmp.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

// Compression values of the info headers.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4,
                        kBiPng = 5, kBiAlphaBitfields = 6;
// OS/2 2.x headers run from 16 to 64 bytes; fields they leave out are zero.
constexpr std::uint32_t kOs2v2MinHeaderSize = 16, kOs2v2HeaderSize = 64;
// Headers of 52 bytes and more hold the channel masks at byte 40, headers
// of 56 bytes and more the alpha mask at byte 52.
constexpr std::uint32_t kMasksInHeaderSize = 52, kAlphaMaskInHeaderSize = 56;

struct RawFields {
  std::uint32_t headerSize = 0;
  std::int64_t width = 0, height = 0;
  int bitCount = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t colorsUsed = 0;
};

bool Os2v2(std::uint32_t s) { return s == kOs2v2MinHeaderSize || s == kOs2v2HeaderSize; }

bool KnownHeaderSize(std::uint32_t s) {
  return s == kBmpCoreHeaderSize || s == kBmpInfoHeaderSize || s == kMasksInHeaderSize ||
         s == kAlphaMaskInHeaderSize || Os2v2(s) || s == 108 || s == 124;
}

// The info header's fields, read one by one; a short OS/2 2.x header ends
// after the bit count and leaves the rest zero.
Result<RawFields> ReadFields(ByteReader& r) {
  RawFields f;
  f.headerSize = r.u32le();                  // size of this header
  if (!r.ok()) return ImageError::kTruncated;
  if (!KnownHeaderSize(f.headerSize)) return ImageError::kCorrupt;
  if (!r.has(f.headerSize - 4)) return ImageError::kTruncated;
  if (f.headerSize == kBmpCoreHeaderSize) {
    f.width = r.u16le();                     // bcWidth
    f.height = r.u16le();                    // bcHeight, always bottom-up
    r.u16le();                               // bcPlanes
    f.bitCount = r.u16le();                  // bcBitCount
    return f;
  }
  f.width = r.i32le();                       // biWidth
  f.height = r.i32le();                      // biHeight, negative for top-down
  r.u16le();                                 // biPlanes
  f.bitCount = r.u16le();                    // biBitCount
  if (f.headerSize == kOs2v2MinHeaderSize) return f;
  f.compression = r.u32le();                 // biCompression
  r.u32le();                                 // biSizeImage
  r.i32le();                                 // biXPelsPerMeter
  r.i32le();                                 // biYPelsPerMeter
  f.colorsUsed = r.u32le();                  // biClrUsed
  r.u32le();                                 // biClrImportant
  return f;
}

Result<BmpChannel> MakeChannel(std::uint32_t mask, int bitCount) {
  BmpChannel c;
  c.mask = mask;
  if (mask == 0) return c;
  if (bitCount < 32 && (mask >> bitCount) != 0) return ImageError::kCorrupt;
  c.shift = std::countr_zero(mask);
  std::uint32_t field = mask >> c.shift;
  if ((field & (field + 1)) != 0) return ImageError::kCorrupt;  // not one run of ones
  c.bits = std::popcount(field);
  return c;
}

// The channel masks: in the header from 52 bytes on, else in the twelve
// (sixteen with alpha) bytes after a 40-byte header with BI_BITFIELDS
// (BI_ALPHABITFIELDS), else the standard 5-5-5 and 8-8-8 layouts. An alpha
// mask counts from a 56-byte header on, or after BI_ALPHABITFIELDS; an
// icon's 32-bit pixels without one carry alpha in their fourth byte.
ImageError ReadMasks(std::span<const std::uint8_t> data, const RawFields& f, BmpFourthByte fourth,
                     BmpHeader& h) {
  std::uint32_t m[4] = {0x7c00, 0x03e0, 0x001f, 0};
  if (f.bitCount == 32) { m[0] = 0xff0000; m[1] = 0xff00; m[2] = 0xff; }
  bool bitfields = f.compression == kBiBitfields || f.compression == kBiAlphaBitfields;
  bool inHeader = f.headerSize >= kMasksInHeaderSize && !Os2v2(f.headerSize);
  int count = f.compression == kBiAlphaBitfields || f.headerSize >= kAlphaMaskInHeaderSize ? 4 : 3;
  if (bitfields || (inHeader && count == 4)) {
    ByteReader r(data, kBmpFileHeaderSize + 40);  // masks follow the 40 common bytes
    std::uint32_t read[4] = {};
    for (int i = 0; i < count; ++i) read[i] = r.u32le();
    if (!r.ok()) return ImageError::kTruncated;
    if (bitfields) std::copy(read, read + 3, m);
    if (count == 4) m[3] = read[3];
  }
  if (f.bitCount == 32 && m[3] == 0 && fourth == BmpFourthByte::kAlpha &&
      ((m[0] | m[1] | m[2]) & 0xff000000u) == 0)
    m[3] = 0xff000000u;
  BmpChannel* out[4] = {&h.red, &h.green, &h.blue, &h.alpha};
  for (int i = 0; i < 4; ++i) {
    auto c = MakeChannel(m[i], f.bitCount);
    if (!c) return c.error();
    *out[i] = c.value();
  }
  return ImageError::kNone;
}

// The colour table follows the info header (and the masks of a 40-byte
// BI_BITFIELDS header). A table shorter than 2^bits is allowed; one cut
// short by the pixel data offset is read as far as it goes. A pixel offset
// that leaves no room for any colour at all was written by a program that
// counted the headers and forgot the table: the table is read as declared,
// and the pixel data follows it (ParseBmpHeader checks that it fits).
ImageError ReadPalette(std::span<const std::uint8_t> data, const RawFields& f, BmpHeader& h,
                       bool& tableLeftOut) {
  std::size_t entry = f.headerSize == kBmpCoreHeaderSize ? 3 : 4;
  std::size_t start = kBmpFileHeaderSize + f.headerSize;
  std::size_t count = std::size_t{1} << f.bitCount;
  tableLeftOut = h.pixelOffset == start && f.colorsUsed <= count;
  if (tableLeftOut) {
    if (f.colorsUsed != 0) count = f.colorsUsed;
    h.pixelOffset = start + count * entry;
  }
  // A table longer than the indices can reach is read as far as they
  // reach, but only when the whole of it lies before the pixel data.
  if (f.colorsUsed > count &&
      (h.pixelOffset < start || (h.pixelOffset - start) / entry < f.colorsUsed))
    return ImageError::kCorrupt;
  if (f.colorsUsed != 0 && f.colorsUsed < count) count = f.colorsUsed;
  if (h.pixelOffset >= start && (h.pixelOffset - start) / entry < count)
    count = (h.pixelOffset - start) / entry;
  if (count == 0) return ImageError::kCorrupt;
  ByteReader r(data, start);
  h.palette.resize(count);
  for (Rgb& c : h.palette) {
    c.b = r.u8();
    c.g = r.u8();
    c.r = r.u8();
    if (entry == 4) r.u8();  // reserved
  }
  return r.ok() ? ImageError::kNone : ImageError::kTruncated;
}

Result<BmpCompression> CheckDepth(const RawFields& f) {
  int b = f.bitCount;
  bool core = f.headerSize == kBmpCoreHeaderSize;
  bool os2v2 = Os2v2(f.headerSize);
  if (f.compression == kBiJpeg && !os2v2) return BmpCompression::kJpeg;
  if (f.compression == kBiJpeg && b == 24) return BmpCompression::kRle24;  // OS/2's code 4
  if (f.compression == kBiPng) return BmpCompression::kPng;
  if (b == 64 && !core && !os2v2 && f.compression == kBiRgb) return BmpCompression::kRgb;
  if (b != 1 && b != 2 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
    return ImageError::kCorrupt;
  if (core && (b == 16 || b == 32)) return ImageError::kCorrupt;
  switch (f.compression) {
    case kBiRgb: return BmpCompression::kRgb;
    case kBiRle8:
      if (b != 8) return ImageError::kCorrupt;
      return BmpCompression::kRle8;
    case kBiRle4:
      if (b != 4) return ImageError::kCorrupt;
      return BmpCompression::kRle4;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (os2v2) return ImageError::kUnsupported;  // OS/2 Huffman 1D, RLE24
      if (b != 16 && b != 32) return ImageError::kCorrupt;
      return BmpCompression::kBitfields;
    default: return ImageError::kUnsupported;  // OS/2 RLE24, CMYK and the like
  }
}

// Checks that the pixel data can fill the picture: every row of an
// uncompressed picture (the last one may lack its padding), or the
// run-length bound.
ImageError CheckPixelData(BmpHeader& h, std::uint64_t fileSize) {
  int bits = h.info.colorDepth;
  if (h.pixelOffset > fileSize) return ImageError::kTruncated;
  h.pixelBytes = static_cast<std::size_t>(fileSize - h.pixelOffset);
  std::uint64_t w = static_cast<std::uint64_t>(h.info.width);
  std::uint64_t rows = static_cast<std::uint64_t>(h.info.height);
  if (h.compression == BmpCompression::kJpeg || h.compression == BmpCompression::kPng)
    return h.pixelBytes > 0 ? ImageError::kNone : ImageError::kTruncated;
  if (h.compression == BmpCompression::kRle8 || h.compression == BmpCompression::kRle4 ||
      h.compression == BmpCompression::kRle24) {
    if (h.pixelBytes * kBmpRlePixelsPerByte < w * rows) return ImageError::kTruncated;
    return ImageError::kNone;
  }
  std::uint64_t rowBits = w * static_cast<std::uint64_t>(bits);
  h.rowStride = static_cast<std::size_t>((rowBits + 31) / 32 * 4);
  std::uint64_t need = (rows - 1) * h.rowStride + (rowBits + 7) / 8;
  return need <= h.pixelBytes ? ImageError::kNone : ImageError::kTruncated;
}

}  // namespace

bool ProbeBmp(std::span<const std::uint8_t> data) {
  if (data.size() >= 16 && data[0] == 'B' && data[1] == 'A')  // an OS/2 bitmap array
    return data[14] == 'B' && data[15] == 'M';
  return data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
}

Result<BmpHeader> ParseBmpHeader(std::span<const std::uint8_t> data, const Limits& limits,
                                 BmpFourthByte fourth, std::size_t offsetBase) {
  if (!ProbeBmp(data)) return ImageError::kCorrupt;
  ByteReader r(data, 2);
  r.u32le();                                  // bfSize, unreliable in the wild
  r.u16le();                                  // bfReserved1
  r.u16le();                                  // bfReserved2
  BmpHeader h;
  h.pixelOffset = r.u32le();                  // bfOffBits
  if (h.pixelOffset < offsetBase) return ImageError::kCorrupt;
  h.pixelOffset -= offsetBase;
  auto f = ReadFields(r);
  if (!f) return f.error();
  if (!r.ok()) return ImageError::kTruncated;
  if (f->height < 0) { h.topDown = true; f->height = -f->height; }
  if (f->width > limits.maxWidth || f->height > limits.maxHeight) return ImageError::kBadSize;
  h.info = {static_cast<int>(f->width), static_cast<int>(f->height), f->bitCount};
  if (auto e = CheckPictureSize(h.info.width, h.info.height, limits); e != ImageError::kNone)
    return e;
  auto comp = CheckDepth(f.value());
  if (!comp) return comp.error();
  h.compression = comp.value();
  if (h.pixelOffset < kBmpFileHeaderSize + f->headerSize) return ImageError::kCorrupt;
  bool embedded = h.compression == BmpCompression::kJpeg || h.compression == BmpCompression::kPng;
  if (f->bitCount == 64) h.alpha.bits = 16;  // 64-bit pixels always carry alpha
  bool tableLeftOut = false;
  ImageError e = embedded                                 ? ImageError::kNone
                 : f->bitCount <= 8                       ? ReadPalette(data, f.value(), h, tableLeftOut)
                 : f->bitCount == 24 || f->bitCount == 64 ? ImageError::kNone
                                                          : ReadMasks(data, f.value(), fourth, h);
  // A file without room for the table and the pixels after it has no
  // colours for its pixels.
  if (tableLeftOut && e == ImageError::kTruncated) return ImageError::kCorrupt;
  if (e != ImageError::kNone) return e;
  if (auto e2 = CheckPixelData(h, data.size()); e2 != ImageError::kNone)
    return tableLeftOut ? ImageError::kCorrupt : e2;
  return h;
}

}  // namespace lumadex::imaging
