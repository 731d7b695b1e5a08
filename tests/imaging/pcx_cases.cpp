// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/cases.h"

#include "imaging/colors.h"
#include "imaging/grey_box.h"

namespace lumadex::imaging::testing {

// Sixteen header colours: 0 black, 1 red, 2 green, 3 white, 4 blue, 15
// white, the rest yellow.
static std::vector<Rgb> HeaderColors() {
  std::vector<Rgb> p(16, Y);
  p[0] = K; p[1] = R; p[2] = G; p[3] = W; p[4] = B; p[15] = W;
  return p;
}

std::vector<GoodCase> PcxGoodCases() {
  return {
      {"OneBit", MakePcx({.width = 3, .bits = 1, .data = PcxEncode({0xa0, 0, 0x60, 0})}),
       3, 2, 1, {W, K, W, K, W, W}},
      {"TwoBit", MakePcx({.width = 3, .bits = 2, .headerPalette = {R, G, B, W},
                          .data = PcxEncode({0x18, 0, 0xf0, 0})}),
       3, 2, 2, {R, G, B, W, W, R}},
      {"FourBit", MakePcx({.width = 3, .bits = 4, .headerPalette = HeaderColors(),
                           .data = PcxEncode({0x12, 0x40, 0x33, 0x00})}),
       3, 2, 4, {R, G, B, W, W, K}},
      // Rows padded to four bytes per line; a 256-colour table at the end.
      {"EightBitTrailingPalette",
       MakePcx({.width = 3, .data = PcxEncode({0, 1, 2, 9, 3, 3, 0, 9}), .vgaPalette = {R, G, B, W}}),
       3, 2, 8, {R, G, B, W, W, R}},
      {"EightBitWithoutTableIsGrey", MakePcx({.height = 1, .data = PcxEncode({0x10, 0x80})}),
       2, 1, 8, {Rgb{16, 16, 16}, Rgb{128, 128, 128}}},
      // Four planes of one bit: plane p holds bit p of each colour index.
      // Top row 1, 2, 4; bottom row 15, 0, 1.
      {"EgaFourPlanes",
       MakePcx({.width = 3, .bits = 1, .planes = 4, .headerPalette = HeaderColors(),
                .data = PcxEncode({0x80, 0, 0x40, 0, 0x20, 0, 0, 0,
                                   0xa0, 0, 0x80, 0, 0x80, 0, 0x80, 0})}),
       3, 2, 4, {R, G, B, W, K, R}},
      {"TwentyFourThreePlanes",
       MakePcx({.planes = 3, .data = PcxEncode({255, 0, 0, 255, 0, 0,
                                                0, 255, 0, 255, 255, 255})}),
       2, 2, 24, {R, G, B, W}},
      {"AlphaPlaneOverTheGreyBox",
       MakePcx({.height = 1, .planes = 4, .data = PcxEncode({255, 0, 0, 255, 0, 0, 0, 128})}),
       2, 1, 32, {kGreyBox, Rgb{96, 224, 96}}},
      {"AlphaPlaneZeroEverywhereIsOpaque",
       MakePcx({.height = 1, .planes = 4, .data = PcxEncode({255, 0, 0, 255, 0, 0, 0, 0})}),
       2, 1, 32, {R, G}},
      // One run of twelve fills three rows of four.
      {"RunAcrossRows",
       MakePcx({.width = 4, .height = 3, .data = {0xcc, 5}, .vgaPalette = {K, K, K, K, K, M}}),
       4, 3, 8, {M, M, M, M, M, M, M, M, M, M, M, M}},
      // The run of zeros starts in the green plane and ends in the blue one.
      {"RunAcrossPlanes", MakePcx({.height = 1, .planes = 3, .data = {0xc2, 255, 0xc4, 0}}),
       2, 1, 24, {R, R}},
      {"Uncompressed", MakePcx({.height = 1, .encoding = 0, .data = {1, 0}, .vgaPalette = {R, G}}),
       2, 1, 8, {G, R}},
      {"EmptyTableUsesEgaColours",
       MakePcx({.height = 1, .bits = 4, .version = 3, .data = PcxEncode({0x1f, 0})}),
       2, 1, 4, {Rgb{0, 0, 170}, W}},
      // Version 3 promises no table, but a writer that filled one meant it.
      {"VersionThreeWithATableUsesIt",
       MakePcx({.height = 1, .bits = 4, .version = 3, .headerPalette = {R, G},
                .data = PcxEncode({0x1f, 0})}),
       2, 1, 4, {G, K}},
  };
}

std::vector<BadCase> PcxBadCases() {
  const Bytes ok = MakePcx({.data = PcxEncode({1, 2, 3, 4})});
  return {
      {"Empty", {}, ImageError::kTruncated},
      {"ShortHeader", Bytes(ok.begin(), ok.begin() + 100), ImageError::kTruncated},
      {"NotPcx", WithByte(ok, 0, 0x0b), ImageError::kCorrupt},
      {"UnknownEncoding", WithByte(ok, 2, 2), ImageError::kCorrupt},
      {"XMaxBeforeXMin", WithByte(ok, 4, 5), ImageError::kBadSize},
      {"WiderThanLimit", WithByte(WithByte(ok, 8, 0x40), 9, 0x9c), ImageError::kBadSize},
      {"OverPixelBudget", ok, ImageError::kNoMemory, Limits{.maxPixels = 3}},
      {"ZeroPlanes", WithByte(ok, 65, 0), ImageError::kCorrupt},
      {"EightBitTwoPlanes", MakePcx({.planes = 2, .data = Bytes(8, 1)}), ImageError::kUnsupported},
      {"BytesPerLineTooSmall", MakePcx({.width = 3, .bytesPerLine = 2, .data = Bytes(4, 1)}),
       ImageError::kCorrupt},
      {"DataEndsEarly", MakePcx({.width = 4, .height = 3, .data = {0xc5, 5}}), ImageError::kTruncated},
      {"RunAtDataEndLacksValue", MakePcx({.data = {1, 2, 3, 0xc1}}), ImageError::kTruncated},
      {"RunsCannotFillPicture", MakePcx({.width = 1000, .height = 1000, .data = {0xff, 1, 0xff, 1}}),
       ImageError::kTruncated},
  };
}

}  // namespace lumadex::imaging::testing
