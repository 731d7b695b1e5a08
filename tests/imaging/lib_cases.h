// SPDX-License-Identifier: GPL-3.0-or-later
//
// The test tables of the library-backed decoders, in the shape of the
// hand-written decoders' tables (cases.h): the tests run them, the seed
// writer saves them for the fuzzers.
#pragma once

#include <vector>

#include "imaging/cases.h"

namespace lumadex::imaging::testing {

std::vector<GoodCase> JpegGoodCases();  // compared within a few levels
std::vector<BadCase> JpegBadCases();
std::vector<GoodCase> PngGoodCases();
std::vector<BadCase> PngBadCases();
std::vector<GoodCase> GifGoodCases();
std::vector<BadCase> GifBadCases();
std::vector<GoodCase> TiffGoodCases();
std::vector<BadCase> TiffBadCases();
std::vector<GoodCase> IcoGoodCases();  // on the grey box
std::vector<BadCase> IcoBadCases();

// Six colours in three columns and two rows as stored, and how each of the
// eight orientation values shows them upright (index 1..8).
struct Oriented {
  int width, height;
  std::vector<Rgb> cells;
};
const std::vector<Rgb>& StoredCells();
Oriented UprightCells(int orientation);

}  // namespace lumadex::imaging::testing
