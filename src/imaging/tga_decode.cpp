// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/bytes.h"
#include "imaging/grey_box.h"
#include "imaging/picture_size.h"
#include "imaging/tga.h"
#include "imaging/tga_header.h"

namespace lumadex::imaging {
namespace {

// Gives the stored pixels in file order, expanding run-length packets. A
// packet may run on from one row into the next.
class TgaPixelStream {
 public:
  TgaPixelStream(std::span<const std::uint8_t> data, const TgaHeader& h)
      : r_(data, h.pixelOffset), h_(h) {}

  ImageError next(TgaColour& out) {
    if (!h_.rle) return read(out);
    if (left_ == 0) {
      std::uint8_t packet = r_.u8();
      if (!r_.ok()) return ImageError::kTruncated;
      left_ = (packet & 0x7f) + 1;
      repeat_ = (packet & 0x80) != 0;
      if (repeat_) {
        if (auto e = read(value_); e != ImageError::kNone) return e;
      }
    }
    --left_;
    if (repeat_) { out = value_; return ImageError::kNone; }
    return read(out);
  }

 private:
  ImageError read(TgaColour& out) {
    auto p = r_.bytes(static_cast<std::size_t>(h_.pixelBytes));
    if (!r_.ok()) return ImageError::kTruncated;
    switch (h_.kind) {
      case TgaKind::kGrey:
        out = {Rgb{p[0], p[0], p[0]}, static_cast<std::uint8_t>(h_.pixelBytes == 2 ? p[1] : 255)};
        break;
      case TgaKind::kTrueColor:
        out = TgaColor(p.data(), h_.pixelBytes);
        if (h_.alphaBits < 8) {  // fewer alpha bits than the byte holds: the low ones count
          unsigned max = (1u << h_.alphaBits) - 1;
          out.alpha = static_cast<std::uint8_t>((out.alpha & max) * 255u / max);
        }
        break;
      case TgaKind::kColorMapped: {
        int index = h_.pixelBytes == 1 ? p[0] : p[0] | (p[1] << 8);
        index -= h_.colorMapFirst;
        if (index < 0 || static_cast<std::size_t>(index) >= h_.colorMap.size())
          return ImageError::kCorrupt;
        out = h_.colorMap[static_cast<std::size_t>(index)];
      }
    }
    return ImageError::kNone;
  }

  ByteReader r_;
  const TgaHeader& h_;
  int left_ = 0;
  bool repeat_ = false;
  TgaColour value_;
};

// The grey ramp or the colour map (when it fits in 8 bits) kept with the picture.
std::vector<Rgb> KeptPalette(const TgaHeader& h) {
  std::vector<Rgb> pal;
  if (h.kind == TgaKind::kGrey) {
    pal.resize(256);
    for (int i = 0; i < 256; ++i) pal[i] = Rgb{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  } else if (h.kind == TgaKind::kColorMapped && h.pixelBytes == 1 && h.colorMap.size() <= 256) {
    for (const TgaColour& c : h.colorMap) pal.push_back(c.rgb);
  }
  return pal;
}

}  // namespace

InfoResult ReadTgaInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  auto h = ParseTgaHeader(data, limits);
  if (!h) return h.error();
  return h->info;
}

DecodeResult DecodeTga(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  auto h = ParseTgaHeader(data, limits);
  if (!h) return h.error();
  auto img = AllocateImage(h->info);
  if (!img) return img;
  const int w = h->info.width, ht = h->info.height;
  TgaPixelStream stream(data, h.value());
  RowTicker ticker(progress);
  bool anyAlpha = false;
  for (int r = 0; r < ht; ++r) {
    std::uint8_t* row = img->row(h->topDown ? r : ht - 1 - r);
    for (int i = 0; i < w; ++i) {
      TgaColour c;
      if (auto e = stream.next(c); e != ImageError::kNone) return e;
      int x = h->rightToLeft ? w - 1 - i : i;
      std::uint8_t* p = row + static_cast<std::size_t>(x) * Image::kBytesPerPixel;
      PutPixel(p, c.rgb);
      if (h->alpha != TgaAlpha::kNone) {
        p[3] = c.alpha;
        anyAlpha |= c.alpha != 0;
      }
    }
    if (!ticker.rowDone()) return ImageError::kBrokenOff;
  }
  // Alpha that is zero everywhere was never set by the writer: the
  // picture stays opaque. Otherwise it is blended over the grey box.
  if (h->alpha != TgaAlpha::kNone && !anyAlpha) {
    for (std::size_t i = 3; i < img->pixels.size(); i += Image::kBytesPerPixel) img->pixels[i] = 255;
  } else if (h->alpha == TgaAlpha::kStraight) {
    BlendStraightOverGreyBox(img->pixels);
  } else if (h->alpha == TgaAlpha::kPremultiplied) {
    BlendPremultipliedOverGreyBox(img->pixels);
  }
  img->palette = KeptPalette(h.value());
  return img;
}

}  // namespace lumadex::imaging
