// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/cases.h"

#include <climits>

#include "imaging/colors.h"
#include "imaging/grey_box.h"

namespace lumadex::imaging::testing {

namespace {

// An OS/2 bitmap array holding one bitmap: a 14-byte array header in front,
// the bitmap's pixel offset counted from the array's start.
Bytes InBitmapArray(Bytes bmp) {
  Bytes out = {'B', 'A', 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // type, size, next, screen
  std::uint32_t offset = bmp[10] | (bmp[11] << 8) | (bmp[12] << 16) | (bmp[13] << 24);
  offset += 14;
  for (int i = 0; i < 4; ++i) bmp[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  out.insert(out.end(), bmp.begin(), bmp.end());
  return out;
}

}  // namespace

std::vector<GoodCase> BmpGoodCases() {
  return {
      {"OneBit", MakeBmp({.width = 3, .bits = 1, .palette = {K, W},
                          .pixels = BmpRows({{0x60}, {0xa0}})}),  // bottom 011, top 101
       3, 2, 1, {W, K, W, K, W, W}},
      {"FourBitShortPalette",
       MakeBmp({.width = 3, .bits = 4, .palette = {R, G, B},
                .pixels = BmpRows({{0x21, 0x00}, {0x01, 0x20}})}),
       3, 2, 4, {R, G, B, B, G, R}},
      {"EightBit", MakeBmp({.width = 3, .bits = 8, .palette = {R, G, B, W},
                            .pixels = BmpRows({{0, 0, 3}, {3, 2, 1}})}),
       3, 2, 8, {W, B, G, R, R, W}},
      {"Sixteen555", MakeBmp({.bits = 16, .pixels = BmpRows({{0x1f, 0x00, 0xff, 0x7f},
                                                              {0x00, 0x7c, 0xe0, 0x03}})}),
       2, 2, 16, {R, G, B, W}},
      {"Sixteen565Bitfields",
       MakeBmp({.bits = 16, .compression = 3, .masks = {0xf800, 0x07e0, 0x001f},
                .pixels = BmpRows({{0x1f, 0x00, 0x10, 0x84}, {0x00, 0xf8, 0xe0, 0x07}})}),
       2, 2, 16, {R, G, B, Rgb{132, 130, 132}}},  // 16/31 and 32/63 of 255, rounded
      {"TwoBit", MakeBmp({.width = 3, .bits = 2, .palette = {K, R, G, B},
                          .pixels = BmpRows({{0x1b}, {0xe4}})}),  // bottom 0 1 2, top 3 2 1
       3, 2, 2, {B, G, R, K, R, G}},
      {"AlphaMaskBlendsOverTheGreyBox",
       MakeBmp({.height = 1, .bits = 32, .compression = 3, .headerSize = 124,
                .masks = {0xff0000, 0xff00, 0xff, 0xff000000},
                .pixels = {0, 0, 255, 255, 0, 0, 255, 0}}),  // opaque red, transparent red
       2, 1, 32, {R, kGreyBox}},
      {"AlphaZeroEverywhereStaysOpaque",
       MakeBmp({.height = 1, .bits = 32, .compression = 3, .headerSize = 124,
                .masks = {0xff0000, 0xff00, 0xff, 0xff000000},
                .pixels = {0, 0, 255, 0, 255, 0, 0, 0}}),
       2, 1, 32, {R, B}},
      {"Os2ShortHeader", MakeBmp({.bits = 8, .headerSize = 16, .palette = {R, G},
                                  .pixels = BmpRows({{0, 1}, {1, 0}})}),
       2, 2, 8, {G, R, R, G}},
      {"SixtyFourLinearWithAlpha",  // red at 1.0 opaque, then anything at alpha 0
       MakeBmp({.height = 1, .bits = 64, .pixels = {0, 0, 0, 0, 0, 0x20, 0, 0x20,
                                                    0, 0x20, 0, 0x20, 0, 0x20, 0, 0}}),
       2, 1, 64, {R, kGreyBox}},
      // A run of one red, an absolute block of three (padded to a word), end of bitmap.
      {"Rle24", MakeBmp({.width = 4, .height = 1, .compression = 4, .headerSize = 64,
                         .pixels = {1, 0, 0, 255, 0, 3, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0,
                                    0, 1}}),
       4, 1, 24, {R, G, B, W}},
      {"Os2BitmapArray", InBitmapArray(MakeBmp({.width = 1, .headerSize = 12,
                                                .pixels = BmpRows({{0, 255, 0}, {0, 0, 255}})})),
       1, 2, 24, {R, G}},
      {"TwentyFourPaddedRows",
       MakeBmp({.width = 3, .pixels = BmpRows({{255, 255, 255, 0, 0, 0, 0, 255, 255},
                                               {0, 0, 255, 0, 255, 0, 255, 0, 0}})}),
       3, 2, 24, {R, G, B, W, K, Y}},
      {"ThirtyTwo", MakeBmp({.bits = 32, .pixels = {255, 0, 0, 0, 255, 255, 255, 0,
                                                    0, 0, 255, 0, 0, 255, 0, 0}}),
       2, 2, 32, {R, G, B, W}},
      {"ThirtyTwoBitfieldsRgba",
       MakeBmp({.bits = 32, .compression = 3, .masks = {0xff, 0xff00, 0xff0000},
                .pixels = {0, 0, 255, 9, 255, 255, 0, 9, 255, 0, 0, 9, 0, 255, 0, 9}}),
       2, 2, 32, {R, G, B, Y}},
      {"TopDown", MakeBmp({.width = 3, .height = -2,
                           .pixels = BmpRows({{0, 0, 255, 0, 255, 0, 255, 0, 0},
                                              {255, 255, 255, 0, 0, 0, 0, 255, 255}})}),
       3, 2, 24, {R, G, B, W, K, Y}},
      {"CoreHeaderEightBit", MakeBmp({.bits = 8, .headerSize = 12, .palette = {R, G, B},
                                      .pixels = BmpRows({{2, 2}, {0, 1}})}),
       2, 2, 8, {R, G, B, B}},
      {"CoreHeaderTwentyFour",
       MakeBmp({.width = 1, .headerSize = 12, .pixels = BmpRows({{0, 255, 0}, {0, 0, 255}})}),
       1, 2, 24, {R, G}},
      {"V5HeaderMasks",
       MakeBmp({.width = 1, .height = 1, .bits = 32, .compression = 3, .headerSize = 124,
                .masks = {0xff000000, 0xff0000, 0xff00}, .pixels = {0, 0x40, 0x80, 0xc0}}),
       1, 1, 32, {Rgb{0xc0, 0x80, 0x40}}},
      // Bottom row: a run of four; middle: an absolute block of three
      // (padded to four bytes) and a run of one; top: a run of two, then
      // end-of-bitmap leaves the rest at colour 0.
      {"Rle8RunsAbsoluteEndOfBitmap",
       MakeBmp({.width = 4, .height = 3, .bits = 8, .compression = 1, .palette = {K, R, G, B},
                .pixels = {4, 1, 0, 0, 0, 3, 2, 3, 1, 0, 1, 2, 0, 0, 2, 3, 0, 1}}),
       4, 3, 8, {B, B, K, K, G, B, R, G, R, R, R, R}},
      // A run of five in a row of two is cut at the row's end; it does not
      // spill into the next row.
      {"Rle8RunPastRowEndIsCut",
       MakeBmp({.bits = 8, .compression = 1, .palette = {K, R, G},
                .pixels = {5, 1, 0, 0, 2, 2, 0, 1}}),
       2, 2, 8, {G, G, R, R}},
      // Bottom: R at x=0, delta right 1 and up 1 to (2,1), G there, end of
      // line; top: a run of three.
      {"Rle8Delta",
       MakeBmp({.width = 3, .height = 3, .bits = 8, .compression = 1, .palette = {K, R, G},
                .pixels = {1, 1, 0, 2, 1, 1, 1, 2, 0, 0, 3, 1, 0, 1}}),
       3, 3, 8, {R, R, R, K, K, G, R, K, K}},
      // Bottom: absolute block of five nibbles (three bytes and a pad byte);
      // top: a run of five alternating nibbles. No end-of-bitmap: the last
      // row is full.
      // The pixel offset counts the headers but not the colour table (54
      // for a 40-byte header): the pixels follow the table, as declared
      // by the colours used, or 2^bits of them when that is zero.
      {"ColourTableLeftOutOfOffset",
       WithByte(MakeBmp({.bits = 8, .palette = {R, G, B}, .pixels = BmpRows({{0, 1}, {2, 1}})}),
                10, 54),
       2, 2, 8, {B, G, R, G}},
      {"ColourTableLeftOutOfOffsetFullTable",
       WithByte(WithByte(MakeBmp({.bits = 1, .palette = {K, W}, .pixels = BmpRows({{0x40}, {0x80}})}),
                         10, 54),
                46, 0),  // colours used: zero
       2, 2, 1, {W, K, K, W}},
      {"ColourTableLeftOutOfOffsetRle8",
       WithByte(MakeBmp({.width = 2, .height = 1, .bits = 8, .compression = 1, .palette = {K, R},
                         .pixels = {2, 1, 0, 1}}), 10, 54),
       2, 1, 8, {R, R}},
      {"ColourTableLeftOutOfOffsetCore",
       WithByte(MakeBmp({.height = 1, .bits = 1, .headerSize = 12, .palette = {R, B},
                         .pixels = {0x40, 0, 0, 0}}), 10, 26),
       2, 1, 1, {R, B}},
      {"Rle4AbsoluteAndRun",
       MakeBmp({.width = 5, .bits = 4, .compression = 2, .palette = {K, R, G, B},
                .pixels = {0, 5, 0x31, 0x23, 0x30, 0x00, 0, 0, 5, 0x12}}),
       5, 2, 4, {R, G, R, G, R, B, R, G, B, B}},
  };
}

std::vector<BadCase> BmpBadCases() {
  const Bytes ok24 = MakeBmp({.width = 3, .pixels = BmpRows({{1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                              {1, 2, 3, 4, 5, 6, 7, 8, 9}})});
  // Bottom row: an absolute block of four; end of line; top row: a run of
  // four; end of bitmap.
  const Bytes rle8 = MakeBmp({.width = 4, .bits = 8, .compression = 1, .palette = {K, R},
                              .pixels = {0, 4, 1, 1, 1, 1, 0, 0, 4, 1, 0, 1}});
  return {
      {"Empty", {}, ImageError::kCorrupt},
      {"OnlyFileHeader", Bytes(ok24.begin(), ok24.begin() + 14), ImageError::kTruncated},
      {"UnknownInfoHeaderSize", WithByte(ok24, 14, 20), ImageError::kCorrupt},
      {"ZeroWidth", MakeBmp({.width = 0, .pixels = {0, 0, 0, 0}}), ImageError::kBadSize},
      {"NegativeWidth", MakeBmp({.width = -2}), ImageError::kBadSize},
      {"MostNegativeHeight", MakeBmp({.height = INT_MIN}), ImageError::kBadSize},
      {"WiderThanLimit", MakeBmp({.width = 40000}), ImageError::kBadSize},
      {"OverPixelBudget", ok24, ImageError::kNoMemory, Limits{.maxPixels = 5}},
      {"BitCountSeven", WithByte(ok24, 28, 7), ImageError::kCorrupt},
      {"JpegCompressionWithoutAJpeg", WithByte(ok24, 30, 4), ImageError::kCorrupt},
      {"CmykCompression", WithByte(ok24, 30, 11), ImageError::kUnsupported},
      {"MoreColoursUsedThanTheTableHolds",
       MakeBmp({.bits = 8, .palette = {K, W}, .colorsUsed = 0xff000006, .pixels = BmpRows({{0, 1, 0, 0}})}),
       ImageError::kCorrupt},
      {"Rle8WithFourBits", MakeBmp({.bits = 4, .compression = 1, .palette = {K}, .pixels = {0, 1}}),
       ImageError::kCorrupt},
      {"LastRowMissing", Cut(ok24, 12), ImageError::kTruncated},
      {"LastRowPaddingMissingIsFine", Cut(ok24, 3), ImageError::kNone},
      {"OffsetPastEnd", WithByte(ok24, 13, 0x10), ImageError::kTruncated},
      {"OffsetInsideHeader", WithByte(ok24, 10, 20), ImageError::kCorrupt},
      {"IndexBeyondPalette", MakeBmp({.bits = 8, .palette = {R, G}, .pixels = BmpRows({{0, 1}, {2, 0}})}),
       ImageError::kCorrupt},
      // The pixel offset counts the headers but not the colour table, and
      // the file is too short to hold the pixels after the table.
      {"ColourTableLeftOutOfOffsetAndNoPixelsAfterIt",
       WithByte(MakeBmp({.bits = 8, .palette = {R, G}, .pixels = Bytes(5)}), 10, 54),
       ImageError::kCorrupt},
      {"ColourTableLeftOutOfOffsetAndCutShort",
       Cut(WithByte(MakeBmp({.bits = 8, .palette = {R, G}}), 10, 54), 2), ImageError::kCorrupt},
      {"ColourTableLeftOutOfOffsetLongerThanTheIndices",
       WithByte(MakeBmp({.bits = 1, .palette = {R, G, B}, .pixels = BmpRows({{0}, {0}})}), 10, 54),
       ImageError::kCorrupt},
      {"PaletteCutShort", Cut(MakeBmp({.bits = 8, .palette = {R, G}}), 6), ImageError::kTruncated},
      {"NonContiguousMask",
       MakeBmp({.bits = 16, .compression = 3, .masks = {0xf801, 0x07e0, 0x001f}, .pixels = Bytes(8)}),
       ImageError::kCorrupt},
      {"MaskWiderThanPixel",
       MakeBmp({.bits = 16, .compression = 3, .masks = {0x1f800, 0x07e0, 0x001f}, .pixels = Bytes(8)}),
       ImageError::kCorrupt},
      {"Rle8EndsMidPicture", Cut(rle8, 4), ImageError::kTruncated},
      {"Rle8AbsoluteCutShort", Cut(rle8, 9), ImageError::kTruncated},
      {"Rle8IndexBeyondPalette",
       MakeBmp({.width = 1, .height = 1, .bits = 8, .compression = 1, .palette = {K},
                .pixels = {1, 5, 0, 1}}), ImageError::kCorrupt},
      {"Rle8DeltaCutShort",
       MakeBmp({.width = 1, .height = 1, .bits = 8, .compression = 1, .palette = {K},
                .pixels = {0, 2, 1}}), ImageError::kTruncated},
  };
}

}  // namespace lumadex::imaging::testing
