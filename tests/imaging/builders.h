// SPDX-License-Identifier: GPL-3.0-or-later
//
// Tiny image files made in memory, one field at a time, for the decoder
// tests and the fuzzing seeds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "imaging/image.h"

namespace lumadex::imaging::testing {

using Bytes = std::vector<std::uint8_t>;

// Rows of a bitmap, each padded with zeros to a multiple of four bytes.
Bytes BmpRows(std::initializer_list<Bytes> rows);

struct BmpFixture {
  int width = 2;
  int height = 2;  // negative: rows top first
  int bits = 24;
  std::uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bitfields
  std::uint32_t headerSize = 40;  // 12 core, 16 short OS/2 2.x, 40, 52, 56, 64, 108, 124
  std::vector<Rgb> palette = {};
  std::vector<std::uint32_t> masks = {};  // red, green, blue (alpha); after a 40-byte header
  std::uint32_t colorsUsed = 0;
  Bytes pixels = {};  // rows as stored (bottom first unless height < 0) or RLE codes
};
Bytes MakeBmp(const BmpFixture& s);

// Encodes a byte stream with PCX run-length packets: runs up to 63 bytes,
// literals below 0xC0 as themselves. Runs may cross line ends.
Bytes PcxEncode(const Bytes& raw);

struct PcxFixture {
  int width = 2;
  int height = 2;
  int bits = 8;     // per plane
  int planes = 1;
  int bytesPerLine = 0;  // 0: the least even count that holds a row
  int version = 5;
  int encoding = 1;
  std::vector<Rgb> headerPalette = {};  // up to 16 colours
  Bytes data = {};                      // encoded pixel data
  std::vector<Rgb> vgaPalette = {};     // appended after 0x0C when not empty
};
Bytes MakePcx(const PcxFixture& s);
int PcxBytesPerLine(const PcxFixture& s);

struct TgaFixture {
  int imageType = 2;
  int width = 2;
  int height = 2;
  int pixelBits = 24;
  std::uint8_t descriptor = 0;  // bit 4 right-to-left, bit 5 top-down
  Bytes id = {};
  int mapFirst = 0;
  int mapEntryBits = 24;
  std::vector<Rgb> colorMap = {};  // written in mapEntryBits
  Bytes data = {};
  Bytes mapAlpha = {};             // fourth bytes of 32-bit entries; 255 where missing
};
Bytes MakeTga(const TgaFixture& s);

// A single-frame GIF whose LZW codes are given one by one, for code sizes
// that giflib's encoder does not write. Each code is packed at the width a
// decoder reads it at, which follows the table the codes before it made.
struct GifCodesFixture {
  int width = 2;
  int height = 2;
  std::vector<Rgb> globalMap = {};  // size a power of two, or empty
  std::vector<Rgb> localMap = {};
  bool interlaced = false;
  int transparent = -1;  // a graphic control extension when not -1
  int codeSize = 11;     // the minimum code size byte
  std::vector<int> codes = {};
  bool terminated = true;  // the zero-length sub-block and the trailer
};
Bytes MakeGifWithCodes(const GifCodesFixture& s);
// A clear code, each index as a code of its own, and the end code.
std::vector<int> GifLiteralCodes(int codeSize, const Bytes& indices);

// Pixels of a decoded picture, top row first.
std::vector<Rgb> PixelsOf(const Image& img);

}  // namespace lumadex::imaging::testing
