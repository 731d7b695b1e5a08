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
#include "imaging/pcx.h"
#include "imaging/tga.h"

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
