// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/pcx_header.h"

#include <algorithm>

#include "common/bytes.h"
#include "imaging/pcx.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

// The standard sixteen EGA colours, for files that carry no colour table.
constexpr Rgb kEgaColors[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

struct RawHeader {
  std::uint8_t version = 0, encoding = 0, bitsPerPixel = 0, planes = 0;
  std::uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0, bytesPerLine = 0;
  std::span<const std::uint8_t> colorMap;  // 16 entries of 3 bytes
};

RawHeader ReadRaw(ByteReader& r) {
  RawHeader h;
  r.u8();                        // manufacturer, 0x0A
  h.version = r.u8();            // 0, 2, 3 (no colour map), 4, 5
  h.encoding = r.u8();           // 1 run-length, 0 none
  h.bitsPerPixel = r.u8();       // per plane
  h.xMin = r.u16le();            // window, inclusive
  h.yMin = r.u16le();
  h.xMax = r.u16le();
  h.yMax = r.u16le();
  r.u16le();                     // horizontal dpi
  r.u16le();                     // vertical dpi
  h.colorMap = r.bytes(48);      // 16-colour table
  r.u8();                        // reserved
  h.planes = r.u8();             // colour planes
  h.bytesPerLine = r.u16le();    // per plane, even in well-made files
  r.u16le();                     // palette info: 1 colour, 2 grey
  r.skip(kPcxHeaderSize - 70);   // screen size and filler
  return h;
}

bool Supported(int bits, int planes) {
  if (planes == 1) return bits == 1 || bits == 2 || bits == 4 || bits == 8;
  if (bits == 1) return planes <= 4;
  return bits == 8 && (planes == 3 || planes == 4);
}

std::vector<Rgb> HeaderPalette(const RawHeader& h, int colors) {
  bool empty = std::all_of(h.colorMap.begin(), h.colorMap.end(), [](auto b) { return b == 0; });
  std::vector<Rgb> pal(static_cast<std::size_t>(colors));
  for (int i = 0; i < colors; ++i) {
    const auto* c = h.colorMap.data() + 3 * i;
    pal[i] = empty ? kEgaColors[i] : Rgb{c[0], c[1], c[2]};
  }
  return pal;
}

// The colour table: black and white for one bit, the header's table up to 16
// colours, the trailing 256-colour table (or a grey ramp when the file has
// none) for 8 bits. Direct colour has none.
void PickPalette(std::span<const std::uint8_t> data, const RawHeader& raw, PcxHeader& h) {
  int depth = h.info.colorDepth;
  if (depth == 1) {
    h.palette = {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
  } else if (depth <= 4) {
    h.palette = HeaderPalette(raw, 1 << depth);
  } else if (depth == 8) {
    bool present = data.size() >= kPcxHeaderSize + kPcxTrailingPaletteSize &&
                   data[data.size() - kPcxTrailingPaletteSize] == kPcxPaletteMarker;
    std::size_t at = present ? data.size() - kPcxTrailingPaletteSize : 0;
    h.palette.resize(256);
    for (int i = 0; i < 256; ++i) {
      auto v = static_cast<std::uint8_t>(i);
      h.palette[i] = present ? Rgb{data[at + 1 + 3 * i], data[at + 2 + 3 * i], data[at + 3 + 3 * i]}
                             : Rgb{v, v, v};
    }
    if (present) h.encoded = h.encoded.first(h.encoded.size() - kPcxTrailingPaletteSize);
  }
}

// The data must be able to fill every plane of every row.
ImageError CheckDataLength(const PcxHeader& h) {
  auto total = CheckedMul(h.bytesPerLine, static_cast<std::uint64_t>(h.planes),
                          static_cast<std::uint64_t>(h.info.height));
  if (!total) return ImageError::kTruncated;
  std::uint64_t n = h.encoded.size();
  std::uint64_t most = h.compressed ? MaxDecodedUnits(n, 2, 63) + n % 2 : n;
  return *total <= most ? ImageError::kNone : ImageError::kTruncated;
}

}  // namespace

bool ProbePcx(std::span<const std::uint8_t> data) {
  if (data.size() < kPcxHeaderSize || data[0] != kPcxSignature) return false;
  std::uint8_t version = data[1], encoding = data[2], bits = data[3];
  bool knownVersion = version == 0 || (version >= 2 && version <= 5);
  return knownVersion && encoding <= 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

Result<PcxHeader> ParsePcxHeader(std::span<const std::uint8_t> data, const Limits& limits) {
  if (data.size() < kPcxHeaderSize) return data.empty() || data[0] == kPcxSignature
                                               ? ImageError::kTruncated : ImageError::kCorrupt;
  if (!ProbePcx(data)) return ImageError::kCorrupt;
  ByteReader r(data);
  RawHeader raw = ReadRaw(r);
  if (raw.xMax < raw.xMin || raw.yMax < raw.yMin) return ImageError::kBadSize;
  PcxHeader h;
  h.bitsPerPixel = raw.bitsPerPixel;
  h.planes = raw.planes;
  h.bytesPerLine = raw.bytesPerLine;
  h.compressed = raw.encoding == 1;
  h.info = {raw.xMax - raw.xMin + 1, raw.yMax - raw.yMin + 1, h.bitsPerPixel * h.planes};
  if (auto e = CheckPictureSize(h.info.width, h.info.height, limits); e != ImageError::kNone)
    return e;
  if (h.planes == 0) return ImageError::kCorrupt;
  if (!Supported(h.bitsPerPixel, h.planes)) return ImageError::kUnsupported;
  if (h.bytesPerLine * 8 < static_cast<std::size_t>(h.info.width) * h.bitsPerPixel)
    return ImageError::kCorrupt;
  h.encoded = data.subspan(kPcxHeaderSize);
  PickPalette(data, raw, h);
  if (auto e = CheckDataLength(h); e != ImageError::kNone) return e;
  return h;
}

}  // namespace lumadex::imaging
