// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/builders.h"
#include "imaging/cases.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace lumadex::imaging::testing {
namespace {

// A writer that grows: the tests need no fixed sizes.
struct Out {
  Bytes b;
  void u8(int v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void u16(int v) { u8(v & 0xff); u8((v >> 8) & 0xff); }
  void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) u8((v >> (8 * i)) & 0xff); }
  void add(const Bytes& x) { b.insert(b.end(), x.begin(), x.end()); }
  void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
};

}  // namespace

Bytes BmpRows(std::initializer_list<Bytes> rows) {
  Bytes out;
  for (const Bytes& r : rows) {
    out.insert(out.end(), r.begin(), r.end());
    out.insert(out.end(), (4 - r.size() % 4) % 4, 0);
  }
  return out;
}

Bytes MakeBmp(const BmpFixture& s) {
  Out o;
  o.u8('B'); o.u8('M');                  // signature
  o.u32(0);                              // file size, patched below
  o.u16(0); o.u16(0);                    // reserved
  o.u32(0);                              // pixel data offset, patched below
  o.u32(s.headerSize);                   // info header size
  if (s.headerSize == 12) {
    o.u16(s.width); o.u16(s.height);     // core: 16-bit sides
    o.u16(1); o.u16(s.bits);             // planes, bits per pixel
  } else {
    o.u32(static_cast<std::uint32_t>(s.width));
    o.u32(static_cast<std::uint32_t>(s.height));
    o.u16(1); o.u16(s.bits);             // planes, bits per pixel
  }
  if (s.headerSize > 16) {                 // OS/2 2.x may end here
    o.u32(s.compression);
    o.u32(static_cast<std::uint32_t>(s.pixels.size()));  // image size
    o.u32(2835); o.u32(2835);            // 72 dpi
    o.u32(s.colorsUsed ? s.colorsUsed : static_cast<std::uint32_t>(s.palette.size()));
    o.u32(0);                            // important colours
    std::size_t headerEnd = 14 + s.headerSize;
    for (std::uint32_t m : s.masks) o.u32(m);  // inside a long header, after a short one
    if (o.b.size() < headerEnd) o.zeros(headerEnd - o.b.size());
  }
  for (const Rgb& c : s.palette) {
    o.u8(c.b); o.u8(c.g); o.u8(c.r);
    if (s.headerSize != 12) o.u8(0);
  }
  o.put32(10, static_cast<std::uint32_t>(o.b.size()));
  o.add(s.pixels);
  o.put32(2, static_cast<std::uint32_t>(o.b.size()));
  return o.b;
}

Bytes PcxEncode(const Bytes& raw) {
  Bytes out;
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t n = 1;
    while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63) ++n;
    if (n > 1 || raw[i] >= 0xc0) out.push_back(static_cast<std::uint8_t>(0xc0 | n));
    out.push_back(raw[i]);
    i += n;
  }
  return out;
}

int PcxBytesPerLine(const PcxFixture& s) {
  if (s.bytesPerLine) return s.bytesPerLine;
  int bytes = (s.width * s.bits + 7) / 8;
  return bytes + bytes % 2;
}

Bytes MakePcx(const PcxFixture& s) {
  Out o;
  o.u8(0x0a);                            // manufacturer
  o.u8(s.version);                       // version
  o.u8(s.encoding);                      // 1 run-length
  o.u8(s.bits);                          // bits per pixel per plane
  o.u16(0); o.u16(0);                    // x min, y min
  o.u16(s.width - 1); o.u16(s.height - 1);  // x max, y max (inclusive)
  o.u16(72); o.u16(72);                  // dpi
  for (int i = 0; i < 16; ++i) {         // 16-colour table
    Rgb c = i < static_cast<int>(s.headerPalette.size()) ? s.headerPalette[i] : Rgb{};
    o.u8(c.r); o.u8(c.g); o.u8(c.b);
  }
  o.u8(0);                               // reserved
  o.u8(s.planes);                        // planes
  o.u16(PcxBytesPerLine(s));             // bytes per line per plane
  o.u16(1);                              // palette info: colour
  o.zeros(128 - o.b.size());             // screen size, filler
  o.add(s.data);
  if (!s.vgaPalette.empty()) {
    o.u8(0x0c);
    for (int i = 0; i < 256; ++i) {
      Rgb c = i < static_cast<int>(s.vgaPalette.size()) ? s.vgaPalette[i] : Rgb{};
      o.u8(c.r); o.u8(c.g); o.u8(c.b);
    }
  }
  return o.b;
}

Bytes MakeTga(const TgaFixture& s) {
  Out o;
  bool mapped = !s.colorMap.empty();
  o.u8(static_cast<int>(s.id.size()));   // image ID length
  o.u8(mapped ? 1 : 0);                  // colour map type
  o.u8(s.imageType);                     // image type
  o.u16(s.mapFirst);                     // first map entry
  o.u16(static_cast<int>(s.colorMap.size()));  // map length
  o.u8(mapped ? s.mapEntryBits : 0);     // map entry size
  o.u16(0); o.u16(0);                    // origin
  o.u16(s.width); o.u16(s.height);
  o.u8(s.pixelBits);                     // bits per pixel
  o.u8(s.descriptor);                    // origin bits, alpha bits
  o.add(s.id);
  for (std::size_t i = 0; i < s.colorMap.size(); ++i) {
    const Rgb& c = s.colorMap[i];
    if (s.mapEntryBits <= 16) {
      o.u16(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
      continue;
    }
    o.u8(c.b); o.u8(c.g); o.u8(c.r);
    if (s.mapEntryBits == 32) o.u8(i < s.mapAlpha.size() ? s.mapAlpha[i] : 255);
  }
  o.add(s.data);
  return o.b;
}

Bytes WithByte(Bytes b, std::size_t at, std::uint8_t v) {
  b.at(at) = v;
  return b;
}

Bytes Cut(Bytes b, std::size_t n) {
  b.resize(b.size() - n);
  return b;
}

std::vector<Rgb> PixelsOf(const Image& img) {
  std::vector<Rgb> out;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) out.push_back(img.at(x, y));
  return out;
}

namespace {

// The size field of a colour map: 2^(n + 1) entries.
int GifMapBits(const std::vector<Rgb>& map) {
  int n = 0;
  while ((2u << n) < map.size()) ++n;
  return n;
}

void GifMap(Out& o, const std::vector<Rgb>& map) {
  for (std::size_t i = 0; i < (2u << GifMapBits(map)); ++i) {
    Rgb c = i < map.size() ? map[i] : Rgb{};
    o.u8(c.r); o.u8(c.g); o.u8(c.b);
  }
}

}  // namespace

Bytes MakeGifWithCodes(const GifCodesFixture& s) {
  Out o;
  for (char c : std::string_view("GIF89a")) o.u8(c);
  o.u16(s.width); o.u16(s.height);       // logical screen
  o.u8(s.globalMap.empty() ? 0 : 0x80 | 0x70 | GifMapBits(s.globalMap));
  o.u8(0); o.u8(0);                      // background, aspect
  if (!s.globalMap.empty()) GifMap(o, s.globalMap);
  if (s.transparent >= 0) {              // graphic control: transparency on
    o.u8(0x21); o.u8(0xf9); o.u8(4); o.u8(1); o.u16(0); o.u8(s.transparent); o.u8(0);
  }
  o.u8(',');
  o.u16(0); o.u16(0); o.u16(s.width); o.u16(s.height);
  o.u8((s.localMap.empty() ? 0 : 0x80 | GifMapBits(s.localMap)) | (s.interlaced ? 0x40 : 0));
  if (!s.localMap.empty()) GifMap(o, s.localMap);
  o.u8(s.codeSize);
  // Pack the codes, lowest bit first, at the widths the table gives them.
  const int clear = 1 << s.codeSize;
  int width = s.codeSize + 1, next = clear + 2, previous = -1;
  Bytes packed;
  std::uint32_t bits = 0;
  int count = 0;
  for (int code : s.codes) {
    bits |= static_cast<std::uint32_t>(code) << count;
    for (count += width; count >= 8; count -= 8, bits >>= 8) packed.push_back(bits & 0xff);
    if (code == clear) {
      width = s.codeSize + 1, next = clear + 2, previous = -1;
    } else if (code != clear + 1) {
      if (previous >= 0 && next < 4096 && ++next == 1 << width && width < 12) ++width;
      previous = code;
    }
  }
  if (count > 0) packed.push_back(bits & 0xff);
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    std::size_t n = std::min<std::size_t>(255, packed.size() - at);
    o.u8(static_cast<int>(n));
    o.b.insert(o.b.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
               packed.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  if (s.terminated) { o.u8(0); o.u8(';'); }
  return o.b;
}

std::vector<int> GifLiteralCodes(int codeSize, const Bytes& indices) {
  std::vector<int> codes = {1 << codeSize};
  codes.insert(codes.end(), indices.begin(), indices.end());
  codes.push_back((1 << codeSize) + 1);
  return codes;
}

}  // namespace lumadex::imaging::testing
