// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/lib_cases.h"

#include <string>

#include "imaging/colors.h"
#include "imaging/lib_builders.h"

namespace lumadex::imaging::testing {

namespace {
// Colour every fully transparent pixel is expected to take; partly transparent pixels blend toward
// it in proportion to their alpha.
constexpr Rgb kBox{192, 192, 192};  // the grey box behind transparent pixels

// Expands the cell grid at its own width; the JPEG cases pair the result with sizes of eight
// pixels per cell, so a 2 by 3 grid is checked as 16 by 24 pixels.
std::vector<Rgb> BlocksOf(const Oriented& o) { return Blocks(o.width, o.cells); }
}  // namespace

// A function-local static, so the returned reference stays valid for every caller. The cells run
// in row order, three per row: R G B on top, Y C M below.
const std::vector<Rgb>& StoredCells() {
  static const std::vector<Rgb> cells = {R, G, B, Y, C, M};
  return cells;
}

// Gives the grid as seen once an orientation value has been applied. Values 5 to 8 swap the axes,
// so the 3 by 2 grid becomes 2 wide and 3 high. For example, with 6 the upright top row is Y then
// R: the stored bottom-left cell, then the top-left one.
Oriented UprightCells(int orientation) {
  switch (orientation) {
    case 2: return {3, 2, {B, G, R, M, C, Y}};
    case 3: return {3, 2, {M, C, Y, B, G, R}};
    case 4: return {3, 2, {Y, C, M, R, G, B}};
    case 5: return {2, 3, {R, Y, G, C, B, M}};
    case 6: return {2, 3, {Y, R, C, G, M, B}};
    case 7: return {2, 3, {M, B, C, G, Y, R}};
    case 8: return {2, 3, {B, M, G, C, R, Y}};
    // Value 1, and any value outside 2 to 8 (the JPEG table passes 9), keeps the stored layout.
    default: return {3, 2, StoredCells()};
  }
}

// ---- JPEG ----

std::vector<GoodCase> JpegGoodCases() {
  const std::vector<Rgb> four = Blocks(2, {R, G, B, W});
  // Two grey levels laid out as a checkerboard, so that the grey case has two distinct levels in
  // alternating cells.
  const Rgb dark{40, 40, 40}, light{200, 200, 200};
  std::vector<GoodCase> cases = {
      {"Baseline", MakeJpeg({.pixels = four}), 16, 16, 24, four},
      {"Progressive", MakeJpeg({.pixels = four, .progressive = true}), 16, 16, 24, four},
      {"Grey", MakeJpeg({.pixels = Blocks(2, {dark, light, light, dark}), .kind = JpegKind::kGrey}),
       16, 16, 8, Blocks(2, {dark, light, light, dark})},
      {"CmykAdobeInverted", MakeJpeg({.pixels = four, .kind = JpegKind::kCmykAdobe}), 16, 16, 24,
       four},
      {"YcckAdobe", MakeJpeg({.pixels = four, .kind = JpegKind::kYcckAdobe}), 16, 16, 24, four},
      {"CmykPlain", MakeJpeg({.pixels = four, .kind = JpegKind::kCmykPlain}), 16, 16, 24, four},
      // Adobe's inverted inks: no cyan, magenta or yellow, half black.
      {"CmykHalfBlack",
       MakeJpeg({.width = 8, .height = 8, .kind = JpegKind::kCmykAdobe,
                 .cmyk = [] { Bytes b; for (int i = 0; i < 64; ++i) b.insert(b.end(), {255, 255, 255, 128}); return b; }()}),
       8, 8, 24, std::vector<Rgb>(64, Rgb{128, 128, 128})},
  };
  // The stored grid at 24 by 16 pixels. Each orientation case encodes this same picture and
  // changes only the EXIF value. The expected size is the upright grid at eight pixels per cell,
  // so orientation 6 gives 16 wide and 24 high.
  const std::vector<Rgb> stored = Blocks(3, StoredCells());
  for (int o = 1; o <= 8; ++o) {
    Oriented up = UprightCells(o);
    cases.push_back({"ExifOrientation" + std::to_string(o),
                     MakeJpeg({.width = 24, .pixels = stored, .app1 = ExifApp1(o)}),
                     up.width * 8, up.height * 8, 24, BlocksOf(up)});
  }
  // Same picture, orientation and expectation as ExifOrientation6, with ExifApp1's second argument
  // set. The result must not depend on how the EXIF block is written.
  Oriented six = UprightCells(6);
  cases.push_back({"ExifOrientationBigEndian",
                   MakeJpeg({.width = 24, .pixels = stored, .app1 = ExifApp1(6, true)}), 16, 24, 24,
                   BlocksOf(six)});
  // 9 is outside 1 to 8, so the decoder must leave the picture as stored: 24 by 16 pixels with the
  // stored blocks.
  cases.push_back({"ExifOrientationOutOfRangeIgnored",
                   MakeJpeg({.width = 24, .pixels = stored, .app1 = ExifApp1(9)}), 24, 16, 24,
                   stored});
  return cases;
}

std::vector<BadCase> JpegBadCases() {
  const std::vector<Rgb> four = Blocks(2, {R, G, B, W});
  // The baseline file is 16 by 16. A width limit of 15 therefore rejects it as kBadSize, and a
  // budget of 255 pixels falls one short of its 256, giving kNoMemory.
  const Bytes baseline = MakeJpeg({.pixels = four});
  const Bytes progressive = MakeJpeg({.pixels = four, .progressive = true});
  // Offset of the 0xff that opens the first baseline start-of-frame marker. The marker takes two
  // bytes and the length two more, so sof + 4 is the precision byte and sof + 7 and sof + 8 are
  // the width. NoStartOfImage instead turns byte 1 into 0xd9, so the file opens with ff d9 rather
  // than ff d8.
  const std::size_t sof = FindJpegMarker(baseline, 0xc0);
  // Start-of-frame: length (2), precision (1), height (2), width (2).
  return {
      {"OnlyStartOfImage", {0xff, 0xd8, 0xff}, ImageError::kTruncated},
      {"CutInHeader", Bytes(baseline.begin(), baseline.begin() + 100), ImageError::kTruncated},
      {"CutInData", Cut(baseline, baseline.size() / 3), ImageError::kTruncated},
      {"ProgressiveCut", Cut(progressive, progressive.size() / 3), ImageError::kTruncated},
      {"TooManyScans",
       MakeJpeg({.width = 8, .height = 8, .pixels = std::vector<Rgb>(64, W), .kind = JpegKind::kGrey,
                 .manyScans = true}),
       ImageError::kCorrupt},
      {"TwelveBitPrecision", WithByte(baseline, sof + 4, 12), ImageError::kUnsupported},
      {"ZeroWidth", WithByte(WithByte(baseline, sof + 7, 0), sof + 8, 0), ImageError::kBadSize},
      {"NoStartOfImage", WithByte(baseline, 1, 0xd9), ImageError::kCorrupt},
      {"WiderThanLimit", baseline, ImageError::kBadSize, Limits{.maxWidth = 15}},
      {"OverPixelBudget", baseline, ImageError::kNoMemory, Limits{.maxPixels = 255}},
  };
}

// ---- PNG ----

namespace {
// PNG's first chunk, IHDR, starts right after the eight-byte signature:
// length (4), type (4), width (4), height (4), ...
constexpr std::size_t kIhdr = 8;
}  // namespace

std::vector<GoodCase> PngGoodCases() {
  // Blending blue at alpha 128 over the box gives (255 * 128 + 192 * 127) / 255, about 224, for
  // blue. Red and green give 192 * 127 / 255, about 96.
  const Rgb halfBlue{96, 96, 224};  // blue at alpha 128 over the grey box
  // A 9 by 9 picture reaches past one 8 by 8 Adam7 tile, so each of the seven passes holds pixels
  // and the first ones hold more than one.
  std::vector<Bytes> interlacedRows;
  std::vector<Rgb> interlacedPixels;
  for (int y = 0; y < 9; ++y) {
    Bytes row;
    for (int x = 0; x < 9; ++x) {
      // x * 28 and y * 28 reach at most 224, and 255 - x * y falls no lower than 191, so no
      // channel wraps in the narrowing.
      Rgb c{std::uint8_t(x * 28), std::uint8_t(y * 28), std::uint8_t(255 - x * y)};
      row.insert(row.end(), {c.r, c.g, c.b});
      interlacedPixels.push_back(c);
    }
    interlacedRows.push_back(row);
  }
  // Four-bit indices are packed high nibble first, so 0x01 and 0x23 read 0 1 and 2 3. One-bit grey
  // reads 0x80 as white then black. The 16-bit cases expect the high byte of each sample: 0x1234
  // gives 0x12, and 0x8000 gives 128. A grey value equal to transparentGrey (7), or a palette
  // entry with alpha 0, becomes the box colour. In GreyAlpha8 the second pixel has alpha 0.
  return {
      {"Rgb8", MakePng({.rows = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}}}), 2, 2, 24,
       {R, G, B, W}},
      {"Rgba8",
       MakePng({.colorType = 6,
                .rows = {{255, 0, 0, 255, 0, 255, 0, 0}, {0, 0, 255, 128, 255, 255, 255, 255}}}),
       2, 2, 32, {R, kBox, halfBlue, W}},
      {"Palette4", MakePng({.colorType = 3, .bitDepth = 4, .palette = {R, G, B, W}, .rows = {{0x01}, {0x23}}}),
       2, 2, 4, {R, G, B, W}},
      {"PaletteTrns",
       MakePng({.colorType = 3, .palette = {R, G}, .paletteAlpha = {0}, .rows = {{0, 1}, {1, 0}}}),
       2, 2, 8, {kBox, G, G, kBox}},
      {"Grey1", MakePng({.colorType = 0, .bitDepth = 1, .rows = {{0x80}, {0x40}}}), 2, 2, 1,
       {W, K, K, W}},
      {"GreyTrns", MakePng({.height = 1, .colorType = 0, .transparentGrey = 7, .rows = {{7, 200}}}),
       2, 1, 8, {kBox, Rgb{200, 200, 200}}},
      {"Grey16", MakePng({.height = 1, .colorType = 0, .bitDepth = 16, .rows = {{0x12, 0x34, 0xff, 0xff}}}),
       2, 1, 16, {Rgb{0x12, 0x12, 0x12}, W}},
      {"GreyAlpha8", MakePng({.height = 1, .colorType = 4, .rows = {{128, 255, 0, 0}}}), 2, 1, 16,
       {Rgb{128, 128, 128}, kBox}},
      {"Rgb16", MakePng({.width = 1, .height = 1, .bitDepth = 16, .rows = {{0xff, 0, 0x80, 0, 0, 0xff}}}),
       1, 1, 48, {Rgb{255, 128, 0}}},
      {"Adam7Interlaced", MakePng({.width = 9, .height = 9, .interlaced = true, .rows = interlacedRows}),
       9, 9, 24, interlacedPixels},
  };
}

std::vector<BadCase> PngBadCases() {
  const Bytes rgb = MakePng({.rows = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}}});
  // Width and height are big-endian four-byte fields at kIhdr + 8 and kIhdr + 12. The 2 by 2
  // picture already has zeros in their upper bytes, so writing the low two bytes alone sets each
  // to 0x0fa0.
  Bytes huge = rgb;  // 4000 x 4000 claimed, with the few bytes of a 2 x 2 picture
  huge[kIhdr + 10] = 0x0f; huge[kIhdr + 11] = 0xa0;
  huge[kIhdr + 14] = 0x0f; huge[kIhdr + 15] = 0xa0;
  Bytes badData = rgb;  // the first deflate byte of the image data spoilt
  // IHDR takes 25 bytes (length 4, type 4, data 13, CRC 4), so the next chunk starts here. Adding
  // 8 skips its length and type to its first data byte.
  const std::size_t idat = kIhdr + 25;
  badData[idat + 8] = 0xff;
  // kIhdr + 21 is the first byte of the IHDR CRC, since the chunk data ends 13 bytes after its
  // type. kIhdr + 7 is the last letter of the chunk type. The edited files that must fail for
  // their content get their CRC recomputed, so a checksum mismatch is not what rejects them. Both
  // limit cases exceed the 2 by 2 picture by one: a width above 1, and 4 pixels against a budget
  // of 3.
  return {
      {"OnlySignature", Bytes(rgb.begin(), rgb.begin() + 8), ImageError::kTruncated},
      {"CutInHeader", Bytes(rgb.begin(), rgb.begin() + 20), ImageError::kTruncated},
      {"CutInImageData", Cut(rgb, 20), ImageError::kTruncated},
      {"HeaderCrcWrong", WithByte(rgb, kIhdr + 21, rgb[kIhdr + 21] ^ 1), ImageError::kCorrupt},
      {"FirstChunkNotHeader", WithByte(rgb, kIhdr + 7, 'X'), ImageError::kCorrupt},
      {"ImageDataNotDeflate", WithPngCrcFixed(badData, idat), ImageError::kCorrupt},
      {"ZeroWidth", WithPngCrcFixed(WithByte(WithByte(rgb, kIhdr + 10, 0), kIhdr + 11, 0), kIhdr),
       ImageError::kBadSize},
      {"TooShortForItsSize", WithPngCrcFixed(huge, kIhdr), ImageError::kTruncated},
      {"WiderThanLimit", rgb, ImageError::kBadSize, Limits{.maxWidth = 1}},
      {"OverPixelBudget", rgb, ImageError::kNoMemory, Limits{.maxPixels = 3}},
  };
}

// ---- GIF ----

namespace {

// A 2 x 2 GIF of indices 0 to 3 with neither a global nor a local map.
Bytes NoColourMapGif() {
  // Four colours make the size field of the packed byte 1, meaning 2 ^ (1 + 1) entries, so the map
  // takes 12 bytes and the picture begins at byte 25.
  const Bytes gif = MakeGif({.globalMap = {R, G, B, W}, .indices = {0, 1, 2, 3}});
  // Signature (6), screen descriptor (7), global map (4 x 3), then the
  // picture: the map flag cleared and the map left out.
  Bytes noMap(gif.begin(), gif.begin() + 13);
  // Byte 10 is the packed field of the screen descriptor. Its top bit says a global map follows.
  noMap[10] = static_cast<std::uint8_t>(noMap[10] & ~0x80);
  noMap.insert(noMap.end(), gif.begin() + 25, gif.end());
  return noMap;
}

}  // namespace

namespace {

// The rows of a picture in a GIF's interlaced order.
Bytes InterlacedOrder(const Bytes& indices, int width, int height) {
  Bytes out;
  // Standard GIF interlace: every eighth row from 0, every eighth from 4, every fourth from 2,
  // then the odd rows. For 10 rows the order is 0 8 4 2 6 1 3 5 7 9.
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass])
      out.insert(out.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
  return out;
}

// Takes the vector by value and returns it with every pixel equal to c replaced by the box colour.
// Pixels that are merely near c are left alone.
std::vector<Rgb> Transparent(std::vector<Rgb> pixels, Rgb c) {
  for (Rgb& p : pixels)
    if (p == c) p = kBox;
  return pixels;
}

}  // namespace

std::vector<GoodCase> GifGoodCases() {
  Bytes tallIndices, squareIndices;
  std::vector<Rgb> tallPixels, squarePixels;
  const std::vector<Rgb> map = {R, G, B, W};
  // 2 by 10 picture whose index (y + x) % 4 shifts by one each row, so rows placed out of
  // interlace order show up as wrong colours.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 2; ++x) {
      auto i = static_cast<std::uint8_t>((y + x) % 4);
      tallIndices.push_back(i);
      tallPixels.push_back(map[i]);
    }
  }
  // 64 by 64 gives 4096 pixels, one literal code each in WideCodesFillTheTable. The index changes
  // every third column and every row.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      auto i = static_cast<std::uint8_t>((x / 3 + y) % 4);
      squareIndices.push_back(i);
      squarePixels.push_back(map[i]);
    }
  }
  // In LocalMapWins the all-black global map must lose to the local map. FrameInsideScreen puts
  // its 1 by 1 frame at (1, 1) on a 3 by 2 screen, so only pixel 4 (row 1, column 1) is blue. In
  // FramePastTheScreenIsCut only the frame's top-left pixel lies on the 1 by 1 screen.
  return {
      {"GlobalMap", MakeGif({.globalMap = map, .indices = {0, 1, 2, 3}}), 2, 2, 2, {R, G, B, W}},
      {"LocalMapWins", MakeGif({.globalMap = {K, K}, .localMap = map, .indices = {3, 2, 1, 0}}),
       2, 2, 2, {W, B, G, R}},
      {"InterlacedLocalMap",
       MakeGif({.screenHeight = 10, .height = 10, .interlaced = true, .localMap = map,
                .indices = tallIndices}),
       2, 10, 2, tallPixels},
      {"TransparentIndex", MakeGif({.globalMap = map, .transparent = 1, .indices = {0, 1, 2, 3}}),
       2, 2, 2, {R, kBox, B, W}},
      // The background colour is not painted: the screen around the frame is clear.
      {"FrameInsideScreen",
       MakeGif({.screenWidth = 3, .globalMap = map, .background = 3, .left = 1, .top = 1,
                .width = 1, .height = 1, .indices = {2}}),
       3, 2, 2, {kBox, kBox, kBox, kBox, B, kBox}},
      {"FramePastTheScreenIsCut", MakeGif({.screenWidth = 1, .screenHeight = 1, .globalMap = map,
                                           .indices = {0, 1, 2, 3}}),
       1, 1, 2, {R}},
      {"NoColourMapReadsGreyLevels", NoColourMapGif(), 2, 2, 8,
       {K, Rgb{1, 1, 1}, Rgb{2, 2, 2}, Rgb{3, 3, 3}}},
      // Minimum code sizes of 9 to 11 bits, which giflib does not read.
      {"WideCodesElevenBits",
       MakeGifWithCodes({.globalMap = map, .codes = GifLiteralCodes(11, {0, 1, 2, 3})}),
       2, 2, 2, {R, G, B, W}},
      // Codes of the table: 514 is "0 1"; 516 is the entry being made
      // ("0 1" then its own first index); then a clear code.
      {"WideCodesWithTableEntries",
       MakeGifWithCodes({.width = 8, .height = 1, .globalMap = map, .codeSize = 9,
                         .codes = {512, 0, 1, 514, 516, 512, 3, 513}}),
       8, 1, 2, {R, G, R, G, R, G, R, W}},
      {"WideCodesInterlacedLocalMapTransparent",
       MakeGifWithCodes({.height = 10, .globalMap = {K, K}, .localMap = map, .interlaced = true,
                         .transparent = 1, .codeSize = 10,
                         .codes = GifLiteralCodes(10, InterlacedOrder(tallIndices, 2, 10))}),
       2, 10, 2, Transparent(tallPixels, G)},
      // 4096 single-index codes: the codes widen to 12 bits and the table
      // fills up after 3582 of them.
      {"WideCodesFillTheTable",
       MakeGifWithCodes({.width = 64, .height = 64, .globalMap = map, .codeSize = 9,
                         .codes = GifLiteralCodes(9, squareIndices)}),
       64, 64, 2, squarePixels},
  };
}

std::vector<BadCase> GifBadCases() {
  const std::vector<Rgb> map = {R, G, B, W};
  const Bytes gif = MakeGif({.globalMap = map, .indices = {0, 1, 2, 3}});
  // Signature (6), screen descriptor (7), global map (4 x 3), then the picture.
  Bytes noPicture(gif.begin(), gif.begin() + 25);
  noPicture.push_back(0x3b);
  // 13 + 6 bytes keeps two map entries. Clearing the low three bits sets the size field to 0,
  // meaning two colours, so indices 2 and 3 fall outside the map.
  Bytes shortMap(gif.begin(), gif.begin() + 19);  // the map cut to two colours
  shortMap[10] = static_cast<std::uint8_t>(shortMap[10] & ~0x07);
  shortMap.insert(shortMap.end(), gif.begin() + 25, gif.end());
  Bytes huge = MakeGif({.screenWidth = 8000, .screenHeight = 8000, .globalMap = map,
                        .width = 8000, .height = 1, .indices = Bytes(8000, 0)});
  // The frame's height (in its descriptor after the ',' at 25: left, top,
  // width, height) now claims 8000 rows too.
  huge[25 + 7] = static_cast<std::uint8_t>(8000 & 0xff);
  huge[25 + 8] = static_cast<std::uint8_t>(8000 >> 8);
  // Cases without codeSize start from clear code 2048 and end code 2049, the 11-bit minimum. With
  // code size 10, clear is 1024, end 1025 and the first free entry 1026. So 1027 refers past the
  // next entry, and 1026 right after a clear has no previous code to build from. 300 is a literal
  // above 255 yet below clear. Index 4 lies past a four-colour map. Data ending without an end
  // code counts as corrupt when the file is terminated, and as truncated when it is not.
  return {
      {"SignatureOnly", Bytes(gif.begin(), gif.begin() + 6), ImageError::kTruncated},
      {"CutInData", Cut(gif, 4), ImageError::kTruncated},
      {"NoPicture", noPicture, ImageError::kCorrupt},
      {"IndexBeyondMap", shortMap, ImageError::kCorrupt},
      {"TooShortForItsSize", huge, ImageError::kTruncated},
      {"WiderThanLimit", gif, ImageError::kBadSize, Limits{.maxWidth = 1}},
      {"OverPixelBudget", gif, ImageError::kNoMemory, Limits{.maxPixels = 3}},
      // Frames with 9- to 11-bit codes.
      {"WideCodeNotInTheTable",
       MakeGifWithCodes({.globalMap = map, .codeSize = 10, .codes = {1024, 0, 1027, 1025}}),
       ImageError::kCorrupt},
      {"WideCodeEntryRightAfterClear",
       MakeGifWithCodes({.globalMap = map, .codeSize = 10, .codes = {1024, 1026, 1025}}),
       ImageError::kCorrupt},
      {"WideCodeIndexPast255",
       MakeGifWithCodes({.globalMap = map, .codes = {2048, 0, 1, 2, 300, 2049}}),
       ImageError::kCorrupt},
      {"WideCodeIndexBeyondMap",
       MakeGifWithCodes({.globalMap = map, .codes = GifLiteralCodes(11, {0, 1, 2, 4})}),
       ImageError::kCorrupt},
      {"WideCodeEndCodeEarly",
       MakeGifWithCodes({.globalMap = map, .codes = GifLiteralCodes(11, {0, 1, 2})}),
       ImageError::kTruncated},
      {"WideCodeDataStopsEarly",
       MakeGifWithCodes({.globalMap = map, .codes = {2048, 0, 1, 2}}), ImageError::kCorrupt},
      {"WideCodeFileCut",
       MakeGifWithCodes({.globalMap = map, .codes = {2048, 0, 1, 2}, .terminated = false}),
       ImageError::kTruncated},
      {"CodeSizeTwelve",
       MakeGifWithCodes({.globalMap = map, .codeSize = 12, .codes = {4096, 0, 1, 2, 3, 4097}}),
       ImageError::kCorrupt},
  };
}

// ---- TIFF ----

namespace {
// Packs pixels as interleaved r, g, b bytes in row order, the chunky layout MakeTiff's data is
// given in.
Bytes RgbBytes(const std::vector<Rgb>& px) {
  Bytes b;
  for (const Rgb& c : px) b.insert(b.end(), {c.r, c.g, c.b});
  return b;
}
}  // namespace

std::vector<GoodCase> TiffGoodCases() {
  const std::vector<Rgb> four = {R, G, B, W};
  // x * 12 and y * 12 stay below 240. Twenty rows in strips of 3 leave a last strip of 2 rows.
  // Tiles of 16 cover 20 by 20 with a 2 by 2 grid of tiles whose right and bottom ones reach past
  // the picture.
  std::vector<Rgb> ramp;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ramp.push_back(Rgb{std::uint8_t(x * 12), std::uint8_t(y * 12), 7});
  // Bilevel 0xa5 is 10100101, and with photometric 1 a set bit is white. Grey12 packs 0xfff and
  // 0x800: 4095 is white and 2048 rounds to 128. Signed samples are scaled between black and
  // white, so 13107 of 65535 gives 51, and 0 on -1000 to 1000 gives 128. With photometric 0 the
  // scale is inverted. The RGB channels share one range of 0 to 400, so 200 gives 128.
  // Premultiplied red 128 at alpha 128 is straight 255, which over the box is 224 96 96.
  std::vector<GoodCase> cases = {
      {"Uncompressed", MakeTiff({.data = RgbBytes(four)}), 2, 2, 24, four},
      {"Lzw", MakeTiff({.compression = 5, .data = RgbBytes(four)}), 2, 2, 24, four},
      {"PackBits", MakeTiff({.compression = 32773, .data = RgbBytes(four)}), 2, 2, 24, four},
      {"Deflate", MakeTiff({.compression = 8, .data = RgbBytes(four)}), 2, 2, 24, four},
      {"StripsOfSeveralRows",
       MakeTiff({.width = 20, .height = 20, .compression = 5, .rowsPerStrip = 3, .data = RgbBytes(ramp)}),
       20, 20, 24, ramp},
      {"TiledLzw",
       MakeTiff({.width = 20, .height = 20, .compression = 5, .tileSize = 16, .data = RgbBytes(ramp)}),
       20, 20, 24, ramp},
      {"TiledUncompressed",
       MakeTiff({.width = 20, .height = 20, .tileSize = 16, .data = RgbBytes(ramp)}), 20, 20, 24, ramp},
      {"Grey8", MakeTiff({.height = 1, .samples = 1, .photometric = 1, .data = {16, 240}}), 2, 1, 8,
       {Rgb{16, 16, 16}, Rgb{240, 240, 240}}},
      {"Bilevel", MakeTiff({.width = 8, .height = 1, .samples = 1, .bits = 1, .photometric = 1,
                            .data = {0xa5}}),
       8, 1, 1, {W, K, W, K, K, W, K, W}},
      {"Palette8", MakeTiff({.samples = 1, .photometric = 3, .colorMap = four, .data = {0, 1, 2, 3}}),
       2, 2, 8, four},
      {"RgbaUnassociated",
       MakeTiff({.height = 1, .samples = 4, .alpha = true, .data = {255, 0, 0, 255, 0, 0, 255, 0}}),
       2, 1, 32, {R, kBox}},
      // Read by our own conversion, not libtiff's RGBA reader.
      {"GreyWithAlpha",
       MakeTiff({.height = 1, .samples = 2, .photometric = 1, .alpha = true, .data = {200, 255, 0, 0}}),
       2, 1, 16, {Rgb{200, 200, 200}, kBox}},
      {"RgbaInPlanes",
       MakeTiff({.height = 1, .samples = 4, .alpha = true,
                 .data = {255, 0, 0, 255, 0, 0, 255, 0}, .planes = true}),
       2, 1, 32, {R, kBox}},
      {"AssociatedAlpha",
       MakeTiff({.height = 1, .samples = 4, .alpha = true,
                 .data = {128, 0, 0, 128, 0, 0, 0, 0}, .associated = true}),
       2, 1, 32, {Rgb{224, 96, 96}, kBox}},
      // Colours above their alpha cannot be premultiplied: read as straight.
      {"AssociatedAlphaThatIsStraight",
       MakeTiff({.height = 1, .samples = 4, .alpha = true,
                 .data = {255, 0, 0, 128, 0, 0, 0, 0}, .associated = true}),
       2, 1, 32, {Rgb{224, 96, 96}, kBox}},
      {"Grey12", MakeTiff({.height = 1, .samples = 1, .bits = 12, .photometric = 1,
                           .data = {0xff, 0xf8, 0x00}}),  // 4095, 2048
       2, 1, 12, {W, Rgb{128, 128, 128}}},
      {"Grey16KeepsTheHighByte",
       MakeTiff({.height = 1, .samples = 1, .bits = 16, .photometric = 1,
                 .data = HostBytes({std::uint16_t{0x12ff}, std::uint16_t{0xff00}})}),
       2, 1, 16, {Rgb{0x12, 0x12, 0x12}, W}},
      {"GreyFloat",
       MakeTiff({.height = 1, .samples = 1, .bits = 32, .photometric = 1,
                 .data = HostBytes({0.5f, 2.0f}), .sampleFormat = 3}),  // above 1 is white
       2, 1, 32, {Rgb{128, 128, 128}, W}},
      // Signed samples: the lower of zero and the lowest value is black, the
      // highest white.
      {"GreySigned32HoldingSixteenBits",
       MakeTiff({.width = 3, .height = 1, .samples = 1, .bits = 32, .photometric = 1,
                 .data = HostBytes({0, 13107, 65535}), .sampleFormat = 2}),
       3, 1, 32, {K, Rgb{51, 51, 51}, W}},
      {"GreySigned16BelowZero",
       MakeTiff({.width = 3, .height = 1, .samples = 1, .bits = 16, .photometric = 1,
                 .data = HostBytes({std::int16_t{-1000}, std::int16_t{0}, std::int16_t{1000}}),
                 .sampleFormat = 2}),
       3, 1, 16, {K, Rgb{128, 128, 128}, W}},
      {"GreySigned8MinIsWhite",
       MakeTiff({.height = 1, .samples = 1, .photometric = 0, .data = {0, 100}, .sampleFormat = 2}),
       2, 1, 8, {W, K}},
      {"GreySignedAllZeroIsBlack",
       MakeTiff({.height = 1, .samples = 1, .bits = 16, .photometric = 1,
                 .data = HostBytes({std::int16_t{0}, std::int16_t{0}}), .sampleFormat = 2}),
       2, 1, 16, {K, K}},
      {"RgbSigned16SharesOneRange",
       MakeTiff({.height = 1, .bits = 16,
                 .data = HostBytes({std::int16_t{0}, std::int16_t{0}, std::int16_t{0},
                                    std::int16_t{400}, std::int16_t{200}, std::int16_t{0}}),
                 .sampleFormat = 2}),
       2, 1, 48, {K, Rgb{255, 128, 0}}},
      {"Cmyk16",
       MakeTiff({.height = 1, .samples = 4, .bits = 16, .photometric = 5,
                 .data = HostBytes({std::uint16_t{0xffff}, std::uint16_t{0}, std::uint16_t{0},
                                    std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{0},
                                    std::uint16_t{0}, std::uint16_t{0xffff}})}),
       2, 1, 64, {Rgb{0, 255, 255}, K}},
      {"CieLabWhiteStaysWhite",
       MakeTiff({.height = 1, .photometric = 8, .data = {255, 0, 0, 0, 0, 0}}), 2, 1, 24, {W, K}},
  };
  // The data stays the six cells as single pixels and only the orientation tag changes, so the
  // expected size is the upright grid itself: 2 by 3 for values 5 to 8.
  for (int o = 1; o <= 8; ++o) {
    Oriented up = UprightCells(o);
    cases.push_back({"Orientation" + std::to_string(o),
                     MakeTiff({.width = 3, .orientation = o, .data = RgbBytes(StoredCells())}),
                     up.width, up.height, 24, up.cells});
  }
  return cases;
}

std::vector<BadCase> TiffBadCases() {
  const Bytes tiff = MakeTiff({.data = RgbBytes({R, G, B, W})});
  // Two rows per strip put the whole picture in one strip, so one strip-offset value covers all of
  // its data.
  const Bytes oneStrip = MakeTiff({.rowsPerStrip = 2, .data = RgbBytes({R, G, B, W})});
  // Tags 256, 259 and 273 are the standard TIFF width, compression and strip-offset tags. An
  // offset four bytes before the end leaves room for only 4 of the strip's 12 bytes.
  return {
      {"StripPastTheEnd",
       WithTiffField(oneStrip, 273, static_cast<std::uint32_t>(oneStrip.size() - 4)),
       ImageError::kTruncated},
      {"HeaderOnly", Bytes(tiff.begin(), tiff.begin() + 8), ImageError::kTruncated},
      {"DirectoryCut", Cut(tiff, 30), ImageError::kTruncated},
      {"UnsupportedCompression", WithTiffField(tiff, 259, 12345),
       ImageError::kUnsupportedCompression},
      {"ZeroWidth", WithTiffField(tiff, 256, 0), ImageError::kCorrupt},
      {"WiderThanLimit", tiff, ImageError::kBadSize, Limits{.maxWidth = 1}},
      {"OverPixelBudget", tiff, ImageError::kNoMemory, Limits{.maxPixels = 3}},
  };
}

}  // namespace lumadex::imaging::testing
