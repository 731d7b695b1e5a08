// SPDX-License-Identifier: GPL-3.0-or-later
//
// Comparisons shared by the tests of the library-backed decoders.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "imaging/builders.h"
#include "imaging/colors.h"
#include "imaging/image.h"

namespace lumadex::imaging::testing {

// Every pixel within `tolerance` levels in each channel of the expected one.
inline ::testing::AssertionResult PixelsNear(const Image& img, const std::vector<Rgb>& expected,
                                             int tolerance) {
  std::vector<Rgb> got = PixelsOf(img);
  if (got.size() != expected.size())
    return ::testing::AssertionFailure() << got.size() << " pixels, expected " << expected.size();
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Rgb& a = got[i];
    const Rgb& b = expected[i];
    if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
        std::abs(a.b - b.b) > tolerance)
      return ::testing::AssertionFailure()
             << "pixel " << i << " (" << i % static_cast<std::size_t>(img.width) << ","
             << i / static_cast<std::size_t>(img.width) << ") is {" << int(a.r) << "," << int(a.g)
             << "," << int(a.b) << "}, expected {" << int(b.r) << "," << int(b.g) << ","
             << int(b.b) << "}";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace lumadex::imaging::testing
