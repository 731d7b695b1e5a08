// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/tga_header.h"

#include <algorithm>

#include "common/bytes.h"
#include "imaging/picture_size.h"
#include "imaging/tga.h"

namespace lumadex::imaging {
namespace {

struct RawHeader {
  std::uint8_t idLength = 0, colorMapType = 0, imageType = 0;
  std::uint16_t mapFirst = 0, mapLength = 0;
  std::uint8_t mapEntryBits = 0;
  std::uint16_t width = 0, height = 0;
  std::uint8_t pixelBits = 0, descriptor = 0;
};

RawHeader ReadRaw(std::span<const std::uint8_t> data) {
  ByteReader r(data);
  RawHeader h;
  h.idLength = r.u8();       // bytes of image ID after the header
  h.colorMapType = r.u8();   // 1 when a colour map is present
  h.imageType = r.u8();      // 1/2/3 raw, 9/10/11 run-length
  h.mapFirst = r.u16le();    // index of the first map entry
  h.mapLength = r.u16le();   // number of map entries
  h.mapEntryBits = r.u8();   // 15, 16, 24 or 32
  r.u16le();                 // x origin
  r.u16le();                 // y origin
  h.width = r.u16le();
  h.height = r.u16le();
  h.pixelBits = r.u8();      // bits per stored pixel
  h.descriptor = r.u8();     // alpha bits, bit 4 right-to-left, bit 5 top-down
  return h;
}

bool ColorBits(int b) { return b == 15 || b == 16 || b == 24 || b == 32; }

TgaKind KindOf(std::uint8_t imageType) {
  switch (imageType & 7) {
    case 1: return TgaKind::kColorMapped;
    case 3: return TgaKind::kGrey;
    default: return TgaKind::kTrueColor;
  }
}

// Field checks shared by the probe and the header parse.
bool Plausible(const RawHeader& h) {
  int t = h.imageType;
  if (h.colorMapType > 1 || !(t == 1 || t == 2 || t == 3 || t == 9 || t == 10 || t == 11))
    return false;
  if (h.width == 0 || h.height == 0 || (h.descriptor & 0xc0) != 0) return false;
  if (h.colorMapType == 1 && h.mapLength > 0 && !ColorBits(h.mapEntryBits)) return false;
  switch (KindOf(h.imageType)) {
    case TgaKind::kColorMapped:
      return h.colorMapType == 1 && h.mapLength > 0 && (h.pixelBits == 8 || h.pixelBits == 16);
    case TgaKind::kGrey: return h.pixelBits == 8 || h.pixelBits == 16;  // 16: grey and alpha
    case TgaKind::kTrueColor: return ColorBits(h.pixelBits);
  }
  return false;
}

// Reads the colour map; a map is skipped when the picture does not use it.
ImageError ReadColorMap(ByteReader& r, const RawHeader& raw, TgaHeader& h) {
  if (raw.colorMapType == 0) return ImageError::kNone;
  std::size_t entryBytes = (raw.mapEntryBits + 7u) / 8u;
  std::size_t bytes = entryBytes * raw.mapLength;
  if (!r.has(bytes)) return ImageError::kTruncated;
  if (h.kind != TgaKind::kColorMapped) { r.skip(bytes); return ImageError::kNone; }
  auto map = r.bytes(bytes);
  h.colorMap.resize(raw.mapLength);
  if (raw.mapEntryBits == 32) h.alpha = TgaAlpha::kStraight;
  for (std::size_t i = 0; i < h.colorMap.size(); ++i)
    h.colorMap[i] = TgaColor(map.data() + i * entryBytes, static_cast<int>(entryBytes));
  h.colorMapFirst = raw.mapFirst;
  return ImageError::kNone;
}

// The alpha the file declares. A TGA 2.0 file ends in a footer that may
// point to an extension area, whose attribute type settles it: 3 straight
// alpha, 4 premultiplied, 1 and 2 undefined bits that are no alpha. Where
// it is 0 (which writers leave unset) or there is none, attribute bits in
// the descriptor of a 32-bit picture, a 32-bit colour map or 16-bit grey
// declare it.
TgaAlpha DeclaredAlpha(std::span<const std::uint8_t> data, const RawHeader& raw, TgaAlpha fromMap) {
  constexpr std::size_t kFooterSize = 26, kExtensionSize = 495, kAttributeType = 494;
  static constexpr char kSignature[] = "TRUEVISION-XFILE.";
  if (data.size() >= kTgaHeaderSize + kFooterSize) {
    auto footer = data.subspan(data.size() - kFooterSize);
    if (std::equal(kSignature, kSignature + 17, footer.begin() + 8)) {
      ByteReader r(footer);
      std::size_t ext = r.u32le();  // extension area offset, 0 when absent
      // The area must lie whole before the footer (a file too short for one
      // has none).
      if (ext >= kTgaHeaderSize && data.size() >= kFooterSize + kExtensionSize &&
          ext <= data.size() - kFooterSize - kExtensionSize) {
        switch (data[ext + kAttributeType]) {
          case 1:
          case 2: return TgaAlpha::kNone;  // undefined data in the alpha bits
          case 3: return TgaAlpha::kStraight;
          case 4: return TgaAlpha::kPremultiplied;
          default: break;  // 0: many writers leave it unset; the header decides
        }
      }
    }
  }
  if (fromMap != TgaAlpha::kNone) return fromMap;
  if (KindOf(raw.imageType) == TgaKind::kGrey) return raw.pixelBits == 16 ? TgaAlpha::kStraight : TgaAlpha::kNone;
  // The attribute bit of 16-bit pixels means alpha only where an extension
  // area says so; readers and writers of TGA 1.0 left it undefined.
  bool hasBits = (raw.descriptor & 0x0f) != 0;
  return hasBits && raw.pixelBits == 32 ? TgaAlpha::kStraight : TgaAlpha::kNone;
}

ImageError CheckDataLength(const TgaHeader& h, std::size_t available) {
  std::uint64_t pixels = static_cast<std::uint64_t>(h.info.width) * static_cast<std::uint64_t>(h.info.height);
  std::uint64_t bpp = static_cast<std::uint64_t>(h.pixelBytes);
  std::uint64_t most = h.rle ? MaxDecodedUnits(available, 1 + bpp, kTgaMaxRunPixels) : available / bpp;
  return pixels <= most ? ImageError::kNone : ImageError::kTruncated;
}

}  // namespace

TgaColour TgaColor(const std::uint8_t* p, int bytes) {
  if (bytes == 2) {
    unsigned v = p[0] | (p[1] << 8);  // A RRRRR GGGGG BBBBB
    // Five bits to the nearest of 256 levels.
    auto five = [](unsigned c) { return static_cast<std::uint8_t>(((c & 31u) * 255u + 15u) / 31u); };
    return {Rgb{five(v >> 10), five(v >> 5), five(v)}, static_cast<std::uint8_t>(v & 0x8000 ? 255 : 0)};
  }
  return {Rgb{p[2], p[1], p[0]}, static_cast<std::uint8_t>(bytes == 4 ? p[3] : 255)};
}

bool ProbeTga(std::span<const std::uint8_t> data) {
  return data.size() >= kTgaHeaderSize && Plausible(ReadRaw(data));
}

Result<TgaHeader> ParseTgaHeader(std::span<const std::uint8_t> data, const Limits& limits) {
  if (data.size() < kTgaHeaderSize) return ImageError::kTruncated;
  RawHeader raw = ReadRaw(data);
  if (raw.width > limits.maxWidth || raw.height > limits.maxHeight) return ImageError::kBadSize;
  if (!Plausible(raw)) return raw.width == 0 || raw.height == 0 ? ImageError::kBadSize
                                                                : ImageError::kCorrupt;
  TgaHeader h;
  h.info = {raw.width, raw.height, raw.pixelBits};
  if (auto e = CheckPictureSize(h.info.width, h.info.height, limits); e != ImageError::kNone)
    return e;
  h.kind = KindOf(raw.imageType);
  h.rle = raw.imageType >= 9;
  h.pixelBytes = (raw.pixelBits + 7) / 8;
  h.topDown = (raw.descriptor & 0x20) != 0;
  h.rightToLeft = (raw.descriptor & 0x10) != 0;
  ByteReader r(data, kTgaHeaderSize);
  r.skip(raw.idLength);
  if (!r.ok()) return ImageError::kTruncated;
  if (auto e = ReadColorMap(r, raw, h); e != ImageError::kNone) return e;
  h.pixelOffset = r.pos();
  h.alpha = DeclaredAlpha(data, raw, h.alpha);
  if (raw.pixelBits == 32 && (raw.descriptor & 0x0f) != 0) h.alphaBits = std::min(raw.descriptor & 0x0f, 8);
  if (auto e = CheckDataLength(h, r.remaining()); e != ImageError::kNone) return e;
  return h;
}

}  // namespace lumadex::imaging
