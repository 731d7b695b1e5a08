// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/reg_format.h"

#include <gtest/gtest.h>

namespace lumadex::platform {
namespace {

// The key under HKEY_CURRENT_USER where these tests put their values.
const char* kSection = "Software\\VB and VBA Program Settings\\Halvoran\\Lumadex32";

// Turns ASCII text into UTF-16LE with a byte-order mark by following each byte with a zero byte.
// Only correct for ASCII input.
std::string utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Returns a value's bytes up to the first NUL. Returns "<absent>" when the value is missing, so a
// missing value never equals an expected empty string.
std::string text(const RegTree& t, const char* key, const char* name) {
  const RegValue* v = t.find(key, name);
  if (!v) return "<absent>";
  return std::string(v->data.begin(), std::find(v->data.begin(), v->data.end(), 0));
}

TEST(RegFormat, ImportsAWindowsExportUnchanged) {
  // As the registry editor writes it: UTF-16 with a byte-order mark, CRLF
  // line ends, escaped backslashes, DWORDs, a wrapped hex(2) string.
  std::string exported =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Halvoran\\Lumadex32]\r\n"
      "\"QueueName\"=\"C:\\\\Pics\\\\holiday.qu2\"\r\n"
      "\"SCTime\"=\"30\"\r\n"
      "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
      "@=\"default\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
      "\"ScreenSaveUsePassword\"=dword:00000001\r\n"
      "\"Wall\"=hex(2):43,00,3a,00,5c,00,\\\r\n"
      "  77,00,00,00\r\n";
  // The UTF-16 input with CRLF line ends must parse with no lost lines; on failure, the first bad
  // line is printed.
  ParsedRegFile p = ParseRegFile(utf16le(exported));
  ASSERT_TRUE(p.intact) << p.badLine;
  const RegTree& t = p.roots.at("HKEY_CURRENT_USER");
  EXPECT_EQ(text(t, kSection, "QueueName"), "C:\\Pics\\holiday.qu2");
  // Value names and key paths are matched regardless of case: "sctime" finds "SCTime", and
  // "control panel\\desktop" finds the mixed-case key.
  EXPECT_EQ(text(t, kSection, "sctime"), "30");
  EXPECT_EQ(text(t, kSection, "Quote"), "say \"hi\"");
  // The @ entry is stored under the empty value name.
  EXPECT_EQ(text(t, kSection, ""), "default");
  const RegValue* dw = t.find("control panel\\desktop", "ScreenSaveUsePassword");
  ASSERT_TRUE(dw);
  EXPECT_EQ(*dw, RegValue::fromDword(1));
  // The hex(2) data continues after a trailing backslash onto an indented line; both parts are
  // joined into one value, and its type stays ExpandSz.
  EXPECT_EQ(text(t, "Control Panel\\Desktop", "Wall"), "C:\\w");
  EXPECT_EQ(t.find("Control Panel\\Desktop", "Wall")->type, RegType::ExpandSz);
}

TEST(RegFormat, ReadsTheOlderAnsiFormat) {
  // The older format writes hex(2) data as single-byte characters, not UTF-16.
  ParsedRegFile p = ParseRegFile("REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex(2):61,62,00\n");
  ASSERT_TRUE(p.intact);
  EXPECT_EQ(text(p.roots.at("HKEY_CURRENT_USER"), "A", "x"), "ab");
}

TEST(RegFormat, WhatItWritesReadsBackTheSame) {
  RegTree t;
  t.set(kSection, "Plain", RegValue::fromString("a \\ \" b \xC3\xA9"));
  t.set(kSection, "Empty", RegValue::fromString(""));
  t.set(kSection, "Lines", RegValue::fromString("one\ntwo"));
  // An Sz value without a terminating NUL must come back byte for byte, not with a NUL added.
  t.set(kSection, "NoNul", RegValue{RegType::Sz, {'z'}});
  t.set("Control Panel\\Desktop", "Flag", RegValue::fromDword(0xDEADBEEF));
  t.set("Control Panel\\Desktop", "Blob", RegValue{RegType::Binary, std::vector<std::uint8_t>(100, 0xAB)});
  std::string file = FormatRegFile(t, "HKEY_CURRENT_USER");
  // The writer always uses the version 5.00 header.
  EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  ParsedRegFile p = ParseRegFile(file);
  ASSERT_TRUE(p.intact) << p.badLine << "\n" << file;
  const RegTree& back = p.roots.at("HKEY_CURRENT_USER");
  // Each stored entry pairs the name as given with its value, so every value is looked up again
  // under its original spelling.
  for (const auto& [k, key] : t.keys)
    for (const auto& [n, nv] : key.values) {
      const RegValue* v = back.find(key.path, nv.first);
      ASSERT_TRUE(v) << nv.first;
      EXPECT_EQ(*v, nv.second) << nv.first;
    }
}

TEST(RegFormat, DamagedLinesAreSkippedAndTheRestIsRead) {
  const std::string good =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\n";
  struct Row {
    const char* name;
    std::string bytes;
    bool keepsA;
    bool keepsB;
    // The count of lines set aside. In "unclosed key" it is 2: the unreadable key line and the
    // value under it.
    size_t lost;  // lines set aside
  };
  const Row rows[] = {
      {"garbage line", good + "this is not a value\n\"b\"=\"2\"\n", true, true, 1},
      {"cut inside a string", good + "\"b\"=\"unfinish", true, false, 1},
      {"bad hex", good + "\"b\"=hex:zz\n\"c\"=\"3\"\n", true, false, 1},
      {"dword too long", good + "\"b\"=dword:123456789\n", true, false, 1},
      {"no equals sign", good + "\"b\" \"2\"\n", true, false, 1},
      {"no header", "\"a\"=\"1\"\n", false, false, 1},
      {"binary noise", std::string("\x00\x01\x02\xff", 4), false, false, 1},
      {"value before any key", "REGEDIT4\n\"a\"=\"1\"\n", false, false, 1},
      // A key line that cannot be read takes its values with it, up to the next good key.
      {"unclosed key", "REGEDIT4\n[HKEY_CURRENT_USER\\K\n\"a\"=\"1\"\n[HKEY_CURRENT_USER\\K]\n\"b\"=\"2\"\n", false,
       true, 2},
  };
  for (const auto& r : rows) {
    ParsedRegFile p = ParseRegFile(r.bytes);
    auto has = [&](const char* name) {
      return p.roots.count("HKEY_CURRENT_USER") && p.roots.at("HKEY_CURRENT_USER").find("K", name);
    };
    EXPECT_EQ(has("a"), r.keepsA) << r.name;
    EXPECT_EQ(has("b"), r.keepsB) << r.name;
    EXPECT_FALSE(p.intact) << r.name;
    EXPECT_EQ(p.lostLines.size(), r.lost) << r.name;
  }
  ParsedRegFile bad = ParseRegFile(good + "\"b\"=hex:zz\n\"c\"=\"3\"\n");
  EXPECT_EQ(bad.badLine, 5);
  // Reading goes on past the bad line, so "c" is still read.
  EXPECT_TRUE(bad.roots.at("HKEY_CURRENT_USER").find("K", "c"));
  // A dword of fewer than eight digits is valid; nine digits are refused.
  EXPECT_TRUE(ParseRegFile(good + "\"b\"=dword:0000\n").intact);  // short dwords are valid
  // Empty input counts as intact, with nothing in it.
  EXPECT_TRUE(ParseRegFile("").intact);
}

// Names and values a user or an import can bring, each of which must read
// back exactly as it was written.
TEST(RegFormat, AwkwardNamesAndValuesReadBackTheSame) {
  // Bytes that are not valid UTF-8 must pass through the writer and reader unchanged.
  const std::string nonUtf8 = "caf\xE9 \xFF\xFE end";
  const std::pair<std::string, std::string> rows[] = {
      {"quote\"in name", "say \"hi\""},
      {"back\\slash\\", "C:\\Pics\\"},
      {"equals=sign", "a=b"},
      {"bracket]name[", "]"},
      {"hex", "hex:00"},
      {"@", "@"},
      {"latin " + nonUtf8, nonUtf8},
      {"line break in value", "one\r\ntwo\n" + nonUtf8},
      {"254", std::string(254, 'x')},
      {"255", std::string(255, 'y')},
      {"long", std::string(10000, 'z')},
  };
  RegTree t;
  for (const auto& [name, value] : rows) t.set(kSection, name, RegValue::fromString(value));
  // Brackets and equals signs are allowed inside a key path, even though they also mark key lines
  // and value assignments.
  ASSERT_TRUE(RepresentableKeyPath("Key ] with [ brackets\\and = signs"));
  t.set("Key ] with [ brackets\\and = signs", "v", RegValue::fromString("1"));
  ParsedRegFile p = ParseRegFile(FormatRegFile(t, "HKEY_CURRENT_USER"));
  ASSERT_TRUE(p.intact) << p.badLine;
  // Compares the whole tree, so no extra or renamed entries may appear.
  EXPECT_EQ(p.roots.at("HKEY_CURRENT_USER"), t);
}

TEST(RegFormat, NamesThatCannotBeWrittenAreRecognised) {
  // Control characters make both a value name and a key path unwritable.
  for (const char* bad : {"bad\nname", "cr\rname", "tab\tname", "bell\x07", "del\x7F"}) {
    EXPECT_FALSE(RepresentableValueName(bad)) << bad;
    EXPECT_FALSE(RepresentableKeyPath(bad)) << bad;
  }
  // Leading or trailing spaces are refused in key paths but allowed in value names; an empty value
  // name is allowed too.
  EXPECT_FALSE(RepresentableKeyPath(" leading"));
  EXPECT_FALSE(RepresentableKeyPath("trailing "));
  EXPECT_TRUE(RepresentableValueName(" spaced name "));
  EXPECT_TRUE(RepresentableValueName(""));
}

TEST(RegFormat, ImportRemovalsAreReported) {
  // "[-...]" removes a key and "=-" removes a value. Both are reported apart from the parsed
  // trees, and the file still counts as intact.
  ParsedRegFile p = ParseRegFile(
      "REGEDIT4\n[-HKEY_CURRENT_USER\\Old]\n[HKEY_CURRENT_USER\\K]\n\"gone\"=-\n");
  ASSERT_TRUE(p.intact);
  ASSERT_EQ(p.removedKeys["HKEY_CURRENT_USER"].size(), 1u);
  EXPECT_EQ(p.removedKeys["HKEY_CURRENT_USER"][0], "Old");
  ASSERT_EQ(p.removedValues["HKEY_CURRENT_USER"].size(), 1u);
}

}  // namespace
}  // namespace lumadex::platform
