// SPDX-License-Identifier: GPL-3.0-or-later
// Named colours for the decoder tests.
#pragma once

#include "imaging/image.h"

namespace lumadex::imaging::testing {

inline constexpr Rgb K{0, 0, 0}, W{255, 255, 255}, R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255},
    Y{255, 255, 0}, C{0, 255, 255}, M{255, 0, 255};

}  // namespace lumadex::imaging::testing

namespace lumadex::imaging {
// Lets GoogleTest print colours in failure messages.
inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "{" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "}";
}
}  // namespace lumadex::imaging
