// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/cases.h"

#include <string>

#include "imaging/colors.h"
#include "imaging/grey_box.h"

namespace lumadex::imaging::testing {

// Bits of the image descriptor byte. 0x20 means rows are stored top first and 0x10 means pixels
// run right to left. The low four bits, used as 8 and 4 below, count the alpha bits.
constexpr std::uint8_t kTopDown = 0x20, kRightToLeft = 0x10;

namespace {

// A copy of a TARGA file with a TGA 2.0 extension area and footer whose
// attribute type is `alphaType`.
Bytes WithExtensionArea(Bytes tga, std::uint8_t alphaType) {
  // The extension area starts at the old end of the file, so ext is both its offset and the value
  // the footer points to.
  std::size_t ext = tga.size();
  tga.resize(ext + 495, 0);
  // The area's size goes in its first two bytes, little-endian: 495 is stored as 0xef, 0x01.
  tga[ext] = 495 & 0xff;  // extension size
  tga[ext + 1] = 495 >> 8;
  // The attribute type is the area's last byte. The cases below use 0 (unset, the header decides),
  // 2 (undefined, drawn opaque) and 4 (premultiplied).
  tga[ext + 494] = alphaType;
  // The footer is the extension offset as four little-endian bytes, a zero developer offset, then
  // the 17-character signature and a NUL: 26 bytes in all.
  for (int i = 0; i < 4; ++i) tga.push_back(static_cast<std::uint8_t>(ext >> (8 * i)));
  for (int i = 0; i < 4; ++i) tga.push_back(0);  // no developer area
  for (char c : std::string("TRUEVISION-XFILE.")) tga.push_back(static_cast<std::uint8_t>(c));
  tga.push_back(0);
  return tga;
}

}  // namespace

// The expected pixels follow the stored order. Without kTopDown the first stored row is the bottom
// one, so data {2, 3, 0, 1} puts R and G on top. With mapFirst 10, index 10 names the first map
// entry.
std::vector<GoodCase> TgaGoodCases() {
  // In the 16-bit case, 0x4210 holds 16 in each five-bit channel, and 16 * 255 / 31 is about
  // 131.6, which rounds to 132. 0x7c00 is red at 31 and, at 15 bits, 0x03e0 is green at 31.
  const Rgb mid{132, 132, 132};  // 16 of 31 in each five-bit channel, rounded
  const Rgb halfGreen{96, 224, 96};  // green at alpha 128 over the grey box
  // Two pixels stored as blue, green, red, alpha: red with alpha 0, then green with alpha 128.
  const Bytes redClearGreenHalf = {0, 0, 255, 0, 0, 255, 0, 128};
  // RleColorMapped traced: 0x81 is a run of two pixels of index 0 (R, R), and 0x01 is a raw packet
  // of two indices, 1 and 2 (G, B). The R, R pixels form the bottom row, so the result reads G, B,
  // R, R. In the premultiplied case, the stored red of 128 is added to the box scaled by the
  // remaining alpha, which gives the same colour as full red at half alpha.
  return {
      {"ColorMappedBottomLeft",
       MakeTga({.imageType = 1, .pixelBits = 8, .colorMap = {R, G, B, W}, .data = {2, 3, 0, 1}}),
       2, 2, 8, {R, G, B, W}},
      {"ColorMapFirstEntry",
       MakeTga({.imageType = 1, .height = 1, .pixelBits = 8, .mapFirst = 10, .colorMap = {R, G},
                .data = {11, 10}}),
       2, 1, 8, {G, R}},
      {"ColorMapSixteenBitEntries",
       MakeTga({.imageType = 1, .height = 1, .pixelBits = 8, .mapEntryBits = 16, .colorMap = {R, B},
                .data = {0, 1}}),
       2, 1, 8, {R, B}},
      {"TrueColor24BottomLeft",
       MakeTga({.data = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0}}), 2, 2, 24, {R, G, B, W}},
      {"TrueColor24TopLeft",
       MakeTga({.descriptor = kTopDown, .data = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}}),
       2, 2, 24, {R, G, B, W}},
      {"TrueColor32AlphaOverTheGreyBox",
       MakeTga({.height = 1, .pixelBits = 32, .descriptor = 8, .data = redClearGreenHalf}),
       2, 1, 32, {kGreyBox, halfGreen}},
      {"TrueColor32WithoutAttributeBitsIsOpaque",
       MakeTga({.height = 1, .pixelBits = 32, .data = redClearGreenHalf}), 2, 1, 32, {R, G}},
      {"TrueColor32AlphaZeroEverywhereIsOpaque",
       MakeTga({.height = 1, .pixelBits = 32, .descriptor = 8, .data = {0, 0, 255, 0, 0, 255, 0, 0}}),
       2, 1, 32, {R, G}},
      {"ExtensionAreaSaysUndefinedAlpha",
       WithExtensionArea(MakeTga({.height = 1, .pixelBits = 32, .descriptor = 8,
                                  .data = redClearGreenHalf}), 2),
       2, 1, 32, {R, G}},
      {"ExtensionAreaLeftUnsetLeavesItToTheHeader",
       WithExtensionArea(MakeTga({.height = 1, .pixelBits = 32, .descriptor = 8,
                                  .data = redClearGreenHalf}), 0),
       2, 1, 32, {kGreyBox, halfGreen}},
      {"FourAlphaBitsOfThirtyTwo",  // the low four bits: 15 opaque, 0 clear
       MakeTga({.height = 1, .pixelBits = 32, .descriptor = 4, .data = {0, 0, 255, 0xf0, 0, 255, 0, 0x0f}}),
       2, 1, 32, {kGreyBox, G}},
      {"ExtensionAreaSaysPremultiplied",
       WithExtensionArea(MakeTga({.height = 1, .pixelBits = 32, .descriptor = 8,
                                  .data = {0, 0, 128, 128, 0, 0, 0, 0}}), 4),
       2, 1, 32, {Rgb{224, 96, 96}, kGreyBox}},
      {"ColourMapOf32BitsCarriesAlpha",
       MakeTga({.imageType = 1, .height = 1, .pixelBits = 8, .mapEntryBits = 32,
                .colorMap = {R, G}, .data = {0, 1}, .mapAlpha = {0, 255}}),
       2, 1, 8, {kGreyBox, G}},
      {"GreyWithAlpha", MakeTga({.imageType = 3, .height = 1, .pixelBits = 16, .data = {200, 255, 0, 0}}),
       2, 1, 16, {Rgb{200, 200, 200}, kGreyBox}},
      {"TrueColor16", MakeTga({.height = 1, .pixelBits = 16, .data = {0x00, 0x7c, 0x10, 0x42}}),
       2, 1, 16, {R, mid}},
      {"TrueColor15", MakeTga({.height = 1, .pixelBits = 15, .data = {0xe0, 0x03, 0x10, 0x42}}),
       2, 1, 15, {G, mid}},
      {"Grey", MakeTga({.imageType = 3, .height = 1, .pixelBits = 8, .data = {0x10, 0xf0}}),
       2, 1, 8, {Rgb{16, 16, 16}, Rgb{240, 240, 240}}},
      // A run of three red pixels runs on from the first row into the
      // second; a raw packet of one green pixel ends it.
      {"RlePacketAcrossRows",
       MakeTga({.imageType = 10, .descriptor = kTopDown,
                .data = {0x82, 0, 0, 255, 0x00, 0, 255, 0}}),
       2, 2, 24, {R, R, R, G}},
      {"RleColorMapped",
       MakeTga({.imageType = 9, .pixelBits = 8, .colorMap = {R, G, B}, .data = {0x81, 0, 0x01, 1, 2}}),
       2, 2, 8, {G, B, R, R}},
      {"RleGrey", MakeTga({.imageType = 11, .width = 3, .height = 1, .pixelBits = 8, .data = {0x82, 0x80}}),
       3, 1, 8, {Rgb{128, 128, 128}, Rgb{128, 128, 128}, Rgb{128, 128, 128}}},
      {"TopRightOrigin",
       MakeTga({.height = 1, .descriptor = kTopDown | kRightToLeft, .data = {0, 0, 255, 0, 255, 0}}),
       2, 1, 24, {G, R}},
      {"ImageIdSkipped",
       MakeTga({.width = 1, .height = 1, .id = {'h', 'e', 'l', 'l', 'o'}, .data = {255, 0, 0}}),
       1, 1, 24, {B}},
  };
}

// Most bad cases change a valid 2 x 2, 24-bit file. Byte 2 is the image type and byte 17 the
// descriptor, whose 0x40 bit asks for interleaved rows. The last case's single run covers 128
// pixels of the million the header claims.
std::vector<BadCase> TgaBadCases() {
  const Bytes ok = MakeTga({.data = Bytes(12, 7)});
  return {
      {"Empty", {}, ImageError::kTruncated},
      {"ShortHeader", Bytes(ok.begin(), ok.begin() + 10), ImageError::kTruncated},
      {"UnknownImageType", WithByte(ok, 2, 5), ImageError::kCorrupt},
      {"InterleavedRows", WithByte(ok, 17, 0x40), ImageError::kCorrupt},
      {"ZeroWidth", MakeTga({.width = 0}), ImageError::kBadSize},
      {"WiderThanLimit", MakeTga({.width = 40000}), ImageError::kBadSize},
      {"OverPixelBudget", ok, ImageError::kNoMemory, Limits{.maxPixels = 3}},
      {"ColorMappedWithoutMap", MakeTga({.imageType = 1, .pixelBits = 8, .data = Bytes(4)}),
       ImageError::kCorrupt},
      {"IndexBeyondMap",
       MakeTga({.imageType = 1, .pixelBits = 8, .colorMap = {R, G}, .data = {0, 1, 2, 0}}),
       ImageError::kCorrupt},
      {"IndexBelowFirstEntry",
       MakeTga({.imageType = 1, .pixelBits = 8, .mapFirst = 10, .colorMap = {R, G}, .data = {10, 11, 3, 10}}),
       ImageError::kCorrupt},
      {"ColorMapCut", Cut(MakeTga({.imageType = 1, .pixelBits = 8, .colorMap = {R, G, B, W}}), 3),
       ImageError::kTruncated},
      {"RawDataShort", Cut(ok, 3), ImageError::kTruncated},
      {"RleDataEndsEarly", MakeTga({.imageType = 10, .data = {0x00, 1, 2, 3}}), ImageError::kTruncated},
      {"RleRunValueCut", MakeTga({.imageType = 10, .width = 1, .height = 1, .data = {0x80, 1, 2}}),
       ImageError::kTruncated},
      {"RlePacketsCannotFillPicture",
       MakeTga({.imageType = 10, .width = 1000, .height = 1000, .data = {0xff, 1, 2, 3}}),
       ImageError::kTruncated},
  };
}

}  // namespace lumadex::imaging::testing
