// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The program's number rules in one place: 16-bit integers and flags, whole
// pixels rounded with halves to the even neighbour, truncating division,
// single-precision ratios, and how a text's leading number is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumadex {

using Int16 = std::int16_t;
using Int32 = std::int32_t;

// Flags are 16-bit integers: -1 for true, 0 for false; any non-zero is true.
using Flag16 = Int16;
inline constexpr Flag16 kTrue16 = -1;
inline constexpr Flag16 kFalse16 = 0;
constexpr Flag16 toFlag16(bool b) { return b ? kTrue16 : kFalse16; }
constexpr bool isSet(Int16 v) { return v != 0; }

inline constexpr int kInt16Min = -32768;
inline constexpr int kInt16Max = 32767;

// Rounds to the nearest whole number, an exact half to the even neighbour.
double roundHalfEven(double v);

// Rounds (halves to even) and narrows to 16 bits; nothing when the rounded
// value does not fit (the old run-time's overflow).
std::optional<Int16> toInt16(double v);

// Rounds (halves to even) and narrows to 32 bits; nothing when it does not fit.
std::optional<Int32> toInt32(double v);

// Narrows an integer that is known to be in range; out-of-range values are
// clamped so that a logic fault can never wrap around silently.
Int16 narrow16(long long v);

// Integer division truncating toward zero (C++ does this already; the helper
// names the rule where it matters).
constexpr int truncDiv(int a, int b) { return a / b; }

// A size ratio computed in single precision.
inline float singleRatio(double num, double den) {
  return static_cast<float>(static_cast<float>(num) / static_cast<float>(den));
}

// The leading number of a text: leading blanks are skipped, an optional sign,
// digits with an optional decimal point and exponent; reading stops at the
// first character that cannot continue the number; no number gives 0.
double leadingNumber(std::string_view text);

// Plain decimal form of an integer ("###0": no separators, a minus sign for
// negative numbers).
std::string plainNumber(long long v);

}  // namespace lumadex
