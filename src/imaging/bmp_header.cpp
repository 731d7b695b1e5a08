// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/bmp_header.h"

#include <bit>

#include "common/bytes.h"
#include "imaging/bmp.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

// Compression values of the info headers.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr std::uint32_t kOs2v2HeaderSize = 64;

struct RawFields {
  std::uint32_t headerSize = 0;
  std::int64_t width = 0, height = 0;
  int bitCount = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t colorsUsed = 0;
};

bool KnownHeaderSize(std::uint32_t s) {
  return s == kBmpCoreHeaderSize || s == kBmpInfoHeaderSize || s == 52 || s == 56 ||
         s == kOs2v2HeaderSize || s == 108 || s == 124;
}

// The info header's fields, read one by one.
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

// The channel masks: from the header or the twelve bytes after a 40-byte
// header for BI_BITFIELDS, else the standard 5-5-5 and 8-8-8 layouts.
ImageError ReadMasks(std::span<const std::uint8_t> data, const RawFields& f, BmpHeader& h) {
  std::uint32_t m[3] = {0x7c00, 0x03e0, 0x001f};
  if (f.bitCount == 32) { m[0] = 0xff0000; m[1] = 0xff00; m[2] = 0xff; }
  if (f.compression == kBiBitfields) {
    ByteReader r(data, kBmpFileHeaderSize + 40);  // masks follow the 40 common bytes
    for (auto& v : m) v = r.u32le();
    if (!r.ok()) return ImageError::kTruncated;
  }
  BmpChannel* out[3] = {&h.red, &h.green, &h.blue};
  for (int i = 0; i < 3; ++i) {
    auto c = MakeChannel(m[i], f.bitCount);
    if (!c) return c.error();
    *out[i] = c.value();
  }
  return ImageError::kNone;
}

// The colour table follows the info header (and the masks of a 40-byte
// BI_BITFIELDS header). A table shorter than 2^bits is allowed; one cut
// short by the pixel data offset is read as far as it goes.
ImageError ReadPalette(std::span<const std::uint8_t> data, const RawFields& f, BmpHeader& h) {
  std::size_t entry = f.headerSize == kBmpCoreHeaderSize ? 3 : 4;
  std::size_t start = kBmpFileHeaderSize + f.headerSize;
  std::size_t count = std::size_t{1} << f.bitCount;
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
  bool os2v2 = f.headerSize == kOs2v2HeaderSize;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return ImageError::kCorrupt;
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
      if (os2v2) return ImageError::kUnsupported;  // OS/2 Huffman 1D
      if (b != 16 && b != 32) return ImageError::kCorrupt;
      return BmpCompression::kBitfields;
    default: return ImageError::kUnsupported;  // JPEG, PNG, RLE24 and the like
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
  if (h.compression == BmpCompression::kRle8 || h.compression == BmpCompression::kRle4) {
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
  return data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
}

Result<BmpHeader> ParseBmpHeader(std::span<const std::uint8_t> data, const Limits& limits) {
  if (!ProbeBmp(data)) return ImageError::kCorrupt;
  ByteReader r(data, 2);
  r.u32le();                                  // bfSize, unreliable in the wild
  r.u16le();                                  // bfReserved1
  r.u16le();                                  // bfReserved2
  BmpHeader h;
  h.pixelOffset = r.u32le();                  // bfOffBits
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
  ImageError e = f->bitCount <= 8 ? ReadPalette(data, f.value(), h)
                 : f->bitCount == 24 ? ImageError::kNone
                                     : ReadMasks(data, f.value(), h);
  if (e != ImageError::kNone) return e;
  if (auto e2 = CheckPixelData(h, data.size()); e2 != ImageError::kNone) return e2;
  return h;
}

}  // namespace lumadex::imaging
