// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/numeric.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace lumadex {

double roundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  // nearbyint uses the current rounding mode, which is round-to-nearest-even
  // unless someone changed it; do the rule by hand so it never depends on it.
  double fl = std::floor(v);
  double diff = v - fl;
  if (diff < 0.5) return fl;
  if (diff > 0.5) return fl + 1.0;
  return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

std::optional<Int16> toInt16(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double r = roundHalfEven(v);
  if (r < kInt16Min || r > kInt16Max) return std::nullopt;
  return static_cast<Int16>(r);
}

std::optional<Int32> toInt32(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double r = roundHalfEven(v);
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<Int32>(r);
}

Int16 narrow16(long long v) {
  if (v < kInt16Min) return static_cast<Int16>(kInt16Min);
  if (v > kInt16Max) return static_cast<Int16>(kInt16Max);
  return static_cast<Int16>(v);
}

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
static bool isDigit(char c) { return c >= '0' && c <= '9'; }

double leadingNumber(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  std::string num;
  if (i < n && (text[i] == '+' || text[i] == '-')) num += text[i++];
  bool digits = false;
  while (i < n && isDigit(text[i])) { num += text[i++]; digits = true; }
  if (i < n && text[i] == '.') {
    num += text[i++];
    while (i < n && isDigit(text[i])) { num += text[i++]; digits = true; }
  }
  if (!digits) return 0.0;
  // An exponent counts only when digits follow it ("2E" reads as 2).
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    bool expDigits = false;
    while (j < n && isDigit(text[j])) { exp += text[j++]; expDigits = true; }
    if (expDigits) num += exp;
  }
  return std::strtod(num.c_str(), nullptr);
}

std::string plainNumber(long long v) { return std::to_string(v); }

}  // namespace lumadex
