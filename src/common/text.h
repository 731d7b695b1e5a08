// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Small text helpers used across the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumadex {

// ASCII upper case; other bytes (UTF-8 sequences included) are left alone.
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

// Removes leading and trailing blanks (spaces only, as fixed-width fields pad).
std::string trimBlanks(std::string_view s);

// Removes every trailing '/' but never reduces the root "/" to nothing.
std::string stripTrailingSlashes(std::string_view s);

// Appends the UTF-8 form of a code point (up to U+10FFFF).
void appendUtf8(std::string& out, std::uint32_t codePoint);

// Position (from 1) of the last occurrence of pattern in text, 0 when absent.
size_t lastOccurrence(std::string_view text, std::string_view pattern);

}  // namespace lumadex
