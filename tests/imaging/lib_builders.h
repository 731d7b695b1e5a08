// SPDX-License-Identifier: GPL-3.0-or-later
//
// Small JPEG, PNG, GIF and TIFF files written in memory by each format's own
// library, for the decoder tests and the fuzzing seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/builders.h"
#include "imaging/image.h"

namespace lumadex::imaging::testing {

// A picture of solid 8 x 8 blocks, gridWidth blocks wide, colours row by row.
std::vector<Rgb> Blocks(int gridWidth, const std::vector<Rgb>& colours);

enum class JpegKind { kColor, kGrey, kCmykAdobe, kYcckAdobe, kCmykPlain };

struct JpegFixture {
  int width = 16;
  int height = 16;
  std::vector<Rgb> pixels = {};  // top first; grey files take the red channel
  JpegKind kind = JpegKind::kColor;
  int quality = 100;
  bool progressive = false;
  bool manyScans = false;  // grey only: one scan per coefficient and bit, 253 in all
  Bytes cmyk = {};         // four-colour samples as stored, in place of pixels
  Bytes app1 = {};         // written as an APP1 segment when not empty
  Bytes icc = {};          // written as ICC profile APP2 segments when not empty
};
// Written with full-resolution chroma, so that solid blocks come back
// within a few levels.
Bytes MakeJpeg(const JpegFixture& s);

// The payload of an EXIF APP1 segment holding only an orientation field.
Bytes ExifApp1(int orientation, bool bigEndian = false);

struct PngFixture {
  int width = 2;
  int height = 2;
  int colorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<Rgb> palette = {};
  Bytes paletteAlpha = {};    // tRNS of a palette picture
  int transparentGrey = -1;   // tRNS of a grey picture
  std::vector<Bytes> rows = {};  // samples as stored, packed, 16-bit big-endian
  std::string text = {};         // a tEXt chunk's text, when not empty
  Bytes icc = {};                // an iCCP chunk's profile, when not empty
  double gamma = 0;              // a gAMA chunk's file gamma (0.45455 for 1/2.2), when not 0
  std::vector<double> chrm = {}; // a cHRM chunk: white x, y, red x, y, green x, y, blue x, y
};
Bytes MakePng(const PngFixture& s);

struct GifFixture {
  int screenWidth = 2;
  int screenHeight = 2;
  std::vector<Rgb> globalMap = {};  // size a power of two, or empty
  int background = 0;
  int left = 0, top = 0;
  int width = 2, height = 2;
  bool interlaced = false;
  std::vector<Rgb> localMap = {};
  int transparent = -1;
  Bytes indices = {};  // top row first; written in interlaced order when asked
};
Bytes MakeGif(const GifFixture& s);

struct TiffFixture {
  int width = 2;
  int height = 2;
  int samples = 3;
  int bits = 8;
  int photometric = 2;   // 1 min-is-black, 2 RGB, 3 palette
  int compression = 1;   // 1 none, 5 LZW, 32773 PackBits, 8 Deflate
  int rowsPerStrip = 1;
  int tileSize = 0;      // non-zero: tiled, square tiles of this side
  int orientation = 1;
  bool alpha = false;    // the last sample is alpha
  std::vector<Rgb> colorMap = {};
  Bytes data = {};       // samples as stored (wider ones in host order), rows top first, packed
  bool associated = false;  // the alpha is associated (colours premultiplied)
  int sampleFormat = 1;     // 1 unsigned integer, 2 signed integer, 3 floating point
  bool planes = false;      // one plane per sample (data still given pixel by pixel)
  Bytes icc = {};           // an ICC profile tag when not empty
};
Bytes MakeTiff(const TiffFixture& s);
// Samples of 16 bits, signed 16 or 32 bits, or floating point as host-order
// bytes, for TiffFixture::data.
Bytes HostBytes(std::initializer_list<std::uint16_t> samples);
Bytes HostBytes(std::initializer_list<std::int16_t> samples);
Bytes HostBytes(std::initializer_list<std::int32_t> samples);
Bytes HostBytes(std::initializer_list<float> samples);

// A copy of a little-endian TIFF with a SHORT or LONG field of its first
// directory set to `value` (fields only; the field must be there).
Bytes WithTiffField(Bytes tiff, std::uint16_t tag, std::uint32_t value);

// The offset of the first JPEG marker FF `code`, or 0 when there is none.
std::size_t FindJpegMarker(const Bytes& jpeg, std::uint8_t code);

// A copy of a PNG with the CRC of the chunk at `chunkOffset` (its length
// field) made right again after an edit.
Bytes WithPngCrcFixed(Bytes png, std::size_t chunkOffset);

struct IcoFixture {
  int width = 2, height = 2, bits = 32;
  std::vector<Rgb> palette = {};  // for bits < 16, written as B, G, R, 0
  Bytes xorRows = {};             // bottom row first, padded
  Bytes andRows = {};             // bottom row first, padded; 1 = transparent
  std::uint32_t headerSize = 40;  // 40, or 108 and 124 with zero masks
};
// The bitmap of one icon image, as an icon stores it: the info header,
// colour table, XOR rows and AND rows.
Bytes MakeIcoBitmap(const IcoFixture& s);
// An icon file of the given images (bitmaps or PNG files), in that order,
// each directory entry giving its image's size (written by hand: no
// library here writes icons).
Bytes IcoOf(const std::vector<Bytes>& images);
// An icon file with one bitmap image.
Bytes MakeIco(const IcoFixture& s);

// Two 2 x 2 icons: 32 bits with alpha (top row red and transparent green,
// bottom row blue and white at half alpha), and 4 bits whose mask makes
// the top right pixel transparent (top row red, green; bottom blue, red).
Bytes AlphaIco();
Bytes PaletteMaskIco();

}  // namespace lumadex::imaging::testing
