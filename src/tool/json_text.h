// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A text as a JSON string literal, for the tool's machine-readable output,
// and as a field of its tab-separated text output.
#pragma once

#include <cstdio>
#include <string>

namespace lumadex::tool {

// The length of the well-formed UTF-8 sequence at s[i], or 0 when the byte
// there does not start one (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, or a sequence cut short).
inline size_t Utf8SequenceAt(const std::string& s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c == 0xE0) n = 3, lo = 0xA0;
  else if (c == 0xED) n = 3, hi = 0x9F;
  else if (c >= 0xE1 && c <= 0xEF) n = 3;
  else if (c == 0xF0) n = 4, lo = 0x90;
  else if (c == 0xF4) n = 4, hi = 0x8F;
  else if (c >= 0xF1 && c <= 0xF3) n = 4;
  else return 0;
  if (i + n > s.size() || b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

// Appends one byte with the escapes a JSON string and a text field share: a
// backslash, line breaks and tabs by their letters, other control
// characters (and DEL) by their number in `controlFormat`.
inline void AppendEscaped(std::string& out, unsigned char c, const char* controlFormat) {
  switch (c) {
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    default:
      if (c < 0x20 || c == 0x7f) {
        char buf[8];
        std::snprintf(buf, sizeof buf, controlFormat, c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
  }
}

// The text in double quotes, with quotes, backslashes and control
// characters escaped. The output is always valid UTF-8: the callers give
// names as UTF-8 (converted from the queue's code page where they came from
// Windows), and any byte that is still not part of well-formed UTF-8 is
// written as U+FFFD, the replacement character.
inline std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = Utf8SequenceAt(s, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(s, i, n);
      i += n;
      continue;
    }
    ++i;
    if (c == '"') out += "\\\"";
    else AppendEscaped(out, c, "\\u%04x");
  }
  return out + "\"";
}

// A name as one field of a line of text: control characters (a tab or a
// line break would split the field or the line) are written as \t, \n, \r
// or \xHH, and the backslash as \\ so that the escapes cannot be taken
// for part of a name. Other bytes (UTF-8 included) pass unchanged.
inline std::string TextField(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) AppendEscaped(out, c, "\\x%02x");
  return out;
}

}  // namespace lumadex::tool
