// SPDX-License-Identifier: GPL-3.0-or-later
//
// Small files that claim huge pictures must be refused at once, without a
// large allocation. This test binary counts the largest single allocation
// made through operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

#include "imaging/bmp.h"
#include "imaging/builders.h"
#include "imaging/decode_by_content.h"
#include "imaging/gif.h"
#include "imaging/jpeg.h"
#include "imaging/lib_builders.h"
#include "imaging/pcx.h"
#include "imaging/png.h"
#include "imaging/tga.h"
#include "imaging/tiff.h"

namespace {
std::atomic<std::size_t> gLargestAllocation{0};

void* CountedAlloc(std::size_t n) {
  std::size_t seen = gLargestAllocation.load();
  while (n > seen && !gLargestAllocation.compare_exchange_weak(seen, n)) {
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return CountedAlloc(n); }
void* operator new[](std::size_t n) { return CountedAlloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders

struct Bomb {
  std::string name;
  friend void PrintTo(const Bomb& c, std::ostream* os) { *os << c.name; }
  Bytes file;
  DecodeResult (*decode)(std::span<const std::uint8_t>, const Limits&, const DecodeProgress&);
  ImageError error;
};

// Small files of the library-backed formats with their sides rewritten.
Bytes JpegClaiming(int w, int h) {
  Bytes f = MakeJpeg({.width = 8, .height = 8, .pixels = std::vector<Rgb>(64, Rgb{}),
                      .kind = JpegKind::kGrey, .quality = 50});
  std::size_t sof = FindJpegMarker(f, 0xc0);  // marker, length, precision, height, width
  f[sof + 5] = std::uint8_t(h >> 8); f[sof + 6] = std::uint8_t(h);
  f[sof + 7] = std::uint8_t(w >> 8); f[sof + 8] = std::uint8_t(w);
  return f;
}

Bytes PngClaiming(int w, int h) {
  Bytes f = MakePng({.width = 1, .height = 1, .colorType = 0, .rows = {{0}}});
  for (int i = 0; i < 4; ++i) {  // signature, length, type, then width and height
    f[16 + i] = std::uint8_t(std::uint32_t(w) >> (24 - 8 * i));
    f[20 + i] = std::uint8_t(std::uint32_t(h) >> (24 - 8 * i));
  }
  return WithPngCrcFixed(f, 8);
}

Bytes GifClaiming(int w, int h) {
  Bytes f = MakeGif({.screenWidth = 1, .screenHeight = 1, .globalMap = {Rgb{}, Rgb{}}, .width = 1,
                     .height = 1, .indices = {0}});
  // Screen sides at 6 and 8; the frame's, after its ',' at 19, at 24 and 26.
  for (std::size_t at : {6u, 24u}) {
    f[at] = std::uint8_t(w); f[at + 1] = std::uint8_t(w >> 8);
    f[at + 2] = std::uint8_t(h); f[at + 3] = std::uint8_t(h >> 8);
  }
  return f;
}

Bytes TiffClaiming(int w, int h) {
  Bytes f = MakeTiff({.width = 1, .height = 1, .samples = 1, .photometric = 1, .data = {0}});
  return WithTiffField(WithTiffField(f, 256, std::uint32_t(w)), 257, std::uint32_t(h));
}

std::vector<Bomb> Bombs() {
  // 65535 pixels a side: the largest the 16-bit fields of PCX and TGA hold.
  Bytes pcxHuge = MakePcx({.data = Bytes(800, 0xff)});
  pcxHuge[8] = pcxHuge[9] = pcxHuge[10] = pcxHuge[11] = 0xff;   // x max, y max
  pcxHuge[66] = pcxHuge[67] = 0xff;                              // bytes per line
  return {
      {"Bmp", MakeBmp({.width = 65535, .height = 65535, .pixels = Bytes(800)}), DecodeBmp,
       ImageError::kBadSize},
      {"BmpRle8", MakeBmp({.width = 65535, .height = 65535, .bits = 8, .compression = 1,
                           .palette = {{}}, .pixels = Bytes(800)}),
       DecodeBmp, ImageError::kBadSize},
      {"Pcx", pcxHuge, DecodePcx, ImageError::kBadSize},
      {"Tga", MakeTga({.width = 65535, .height = 65535, .data = Bytes(800)}), DecodeTga,
       ImageError::kBadSize},
      {"TgaRle", MakeTga({.imageType = 10, .width = 65535, .height = 65535, .data = Bytes(800)}),
       DecodeTga, ImageError::kBadSize},
      {"ByContent", MakeTga({.width = 65535, .height = 65535, .data = Bytes(800)}), DecodeByContent,
       ImageError::kBadSize},
      {"Jpeg", JpegClaiming(65535, 65535), DecodeJpeg, ImageError::kBadSize},
      {"Png", PngClaiming(65535, 65535), DecodePng, ImageError::kBadSize},
      {"Gif", GifClaiming(65535, 65535), DecodeGif, ImageError::kBadSize},
      {"Tiff", TiffClaiming(65535, 65535), DecodeTiff, ImageError::kBadSize},
      {"JpegByContent", JpegClaiming(65535, 65535), DecodeByContent, ImageError::kBadSize},
      // Within the sides and the budget, but far beyond what the data holds
      // even at each format's best run-length ratio.
      {"BmpRleWithinBudget", MakeBmp({.width = 8000, .height = 8000, .bits = 8, .compression = 1,
                                      .palette = {{}}, .pixels = Bytes(800)}),
       DecodeBmp, ImageError::kTruncated},
      {"PcxWithinBudget", MakePcx({.width = 8000, .height = 8000, .data = Bytes(800, 0xff)}),
       DecodePcx, ImageError::kTruncated},
      {"TgaRleWithinBudget",
       MakeTga({.imageType = 10, .width = 8000, .height = 8000, .data = Bytes(800, 0xff)}),
       DecodeTga, ImageError::kTruncated},
      {"TgaRawWithinBudget", MakeTga({.width = 8000, .height = 8000, .data = Bytes(800)}),
       DecodeTga, ImageError::kTruncated},
      {"JpegWithinBudget", JpegClaiming(8000, 8000), DecodeJpeg, ImageError::kTruncated},
      {"PngWithinBudget", PngClaiming(8000, 8000), DecodePng, ImageError::kTruncated},
      {"GifWithinBudget", GifClaiming(8000, 8000), DecodeGif, ImageError::kTruncated},
  };
}

class SizeBomb : public ::testing::TestWithParam<Bomb> {};

TEST_P(SizeBomb, IsRefusedAtOnceWithoutALargeAllocation) {
  const Bomb& b = GetParam();
  ASSERT_LE(b.file.size(), 1024u);
  gLargestAllocation = 0;
  auto start = std::chrono::steady_clock::now();
  auto result = b.decode(b.file, Limits{}, DecodeProgress{});
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.error(), b.error);
  EXPECT_LT(gLargestAllocation.load(), 64u * 1024);
  // The refusal takes microseconds; the bound only catches a decode that
  // went ahead, and is loose so that a busy machine does not fail it.
  EXPECT_LT(elapsed, std::chrono::milliseconds(100));
}

INSTANTIATE_TEST_SUITE_P(OneKilobyte, SizeBomb, ::testing::ValuesIn(Bombs()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace lumadex::imaging
