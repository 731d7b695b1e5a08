// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/grey_box.h"
#include "imaging/indexed_row.h"
#include "imaging/pcx.h"
#include "imaging/pcx_header.h"
#include "imaging/picture_size.h"

#include <new>
#include <vector>

#include "common/bytes.h"

namespace lumadex::imaging {
namespace {

// Gives the decoded bytes one after another. A run carries over from one
// plane or row into the next, as many encoders write it.
class PcxRunReader {
 public:
  PcxRunReader(std::span<const std::uint8_t> data, bool compressed)
      : r_(data), compressed_(compressed) {}

  // Fills `out`; false when the data ends first.
  bool fill(std::span<std::uint8_t> out) {
    for (std::uint8_t& b : out) {
      while (left_ == 0) {
        if (!r_.has(1)) return false;
        std::uint8_t c = r_.u8();
        if (!compressed_ || (c & 0xc0) != 0xc0) { value_ = c; left_ = 1; break; }
        left_ = c & 0x3f;  // a count of 0 gives nothing
        value_ = r_.u8();
        if (!r_.ok()) return false;
      }
      b = value_;
      --left_;
    }
    return true;
  }

 private:
  ByteReader r_;
  bool compressed_;
  int left_ = 0;
  std::uint8_t value_ = 0;
};

// Bit x of every plane, plane 0 the lowest bit of the colour index.
void UnpackBitPlanes(const std::uint8_t* line, const PcxHeader& h, std::uint8_t* dst) {
  for (int x = 0; x < h.info.width; ++x) {
    unsigned index = 0;
    for (int p = 0; p < h.planes; ++p) {
      std::uint8_t byte = line[static_cast<std::size_t>(p) * h.bytesPerLine + x / 8];
      index |= ((byte >> (7 - x % 8)) & 1u) << p;
    }
    PutPixel(dst + static_cast<std::size_t>(x) * Image::kBytesPerPixel, h.palette[index]);
  }
}

// Red, green and blue planes of 8 bits, and a fourth of alpha kept in
// each pixel's fourth byte.
void UnpackRgbPlanes(const std::uint8_t* line, const PcxHeader& h, std::uint8_t* dst) {
  const std::size_t bpl = h.bytesPerLine;
  for (int x = 0; x < h.info.width; ++x) {
    std::uint8_t* p = dst + static_cast<std::size_t>(x) * Image::kBytesPerPixel;
    PutPixel(p, Rgb{line[x], line[bpl + x], line[2 * bpl + x]});
    if (h.planes == 4) p[3] = line[3 * bpl + x];
  }
}

// An alpha plane is blended over the grey box, unless it is zero
// everywhere: then the writer never filled it and the picture is opaque.
void ShowAlphaPlane(Image& img) {
  bool any = false;
  for (std::size_t i = 3; i < img.pixels.size() && !any; i += Image::kBytesPerPixel)
    any = img.pixels[i] != 0;
  if (any) {
    BlendStraightOverGreyBox(img.pixels);
    return;
  }
  for (std::size_t i = 3; i < img.pixels.size(); i += Image::kBytesPerPixel) img.pixels[i] = 255;
}

ImageError UnpackLine(const std::vector<std::uint8_t>& line, const PcxHeader& h,
                      std::uint8_t* dst) {
  if (h.planes == 1)
    return UnpackIndexedRow(line, h.bitsPerPixel, h.info.width, h.palette, dst);
  if (h.bitsPerPixel == 1) UnpackBitPlanes(line.data(), h, dst);
  else UnpackRgbPlanes(line.data(), h, dst);
  return ImageError::kNone;
}

}  // namespace

InfoResult ReadPcxInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  auto h = ParsePcxHeader(data, limits);
  if (!h) return h.error();
  return h->info;
}

DecodeResult DecodePcx(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  auto h = ParsePcxHeader(data, limits);
  if (!h) return h.error();
  auto img = AllocateImage(h->info);
  if (!img) return img;
  std::vector<std::uint8_t> line;
  try {
    line.resize(h->bytesPerLine * static_cast<std::size_t>(h->planes));
  } catch (const std::bad_alloc&) {
    return ImageError::kNoMemory;
  }
  PcxRunReader runs(h->encoded, h->compressed);
  RowTicker ticker(progress);
  for (int y = 0; y < h->info.height; ++y) {
    if (!runs.fill(line)) return ImageError::kTruncated;
    if (auto e = UnpackLine(line, h.value(), img->row(y)); e != ImageError::kNone) return e;
    if (!ticker.rowDone()) return ImageError::kBrokenOff;
  }
  if (h->planes == 4 && h->bitsPerPixel == 8) ShowAlphaPlane(img.value());
  img->palette = std::move(h->palette);
  return img;
}

}  // namespace lumadex::imaging
