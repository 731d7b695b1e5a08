// SPDX-License-Identifier: GPL-3.0-or-later
//
// The decoder test tables: pictures that must decode pixel for pixel and
// malformed files that must fail with a given error. The tests run them;
// the fuzzing seed writer saves them as the fuzzers' starting corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/builders.h"
#include "imaging/errors.h"
#include "imaging/image.h"

namespace lumadex::imaging::testing {

struct GoodCase {
  std::string name;
  friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }
  Bytes file;
  int width, height, depth;
  std::vector<Rgb> pixels;  // top row first
};

struct BadCase {
  std::string name;
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
  Bytes file;
  ImageError error;
  Limits limits = {};
};

std::vector<GoodCase> BmpGoodCases();
std::vector<BadCase> BmpBadCases();
std::vector<GoodCase> PcxGoodCases();
std::vector<BadCase> PcxBadCases();
std::vector<GoodCase> TgaGoodCases();
std::vector<BadCase> TgaBadCases();

// A copy of b with the byte at `at` replaced.
Bytes WithByte(Bytes b, std::size_t at, std::uint8_t v);
// A copy of b without its last n bytes.
Bytes Cut(Bytes b, std::size_t n);

}  // namespace lumadex::imaging::testing
