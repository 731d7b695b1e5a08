// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/reg_format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/text.h"

namespace lumadex::platform {
namespace {

// Bytes that are not UTF-8 travel through UTF-16 as the lone low surrogates
// U+DC80..U+DCFF (one per byte), so a value written as hex(1) reads back as
// the same bytes. Windows never writes those code units on their own.
constexpr std::uint32_t kEscapedByteBase = 0xDC00;

// UTF-16LE bytes to UTF-8; an escaped byte becomes that byte again, any other
// unpaired surrogate U+FFFD.
std::string utf16leToUtf8(std::string_view b) {
  std::string out;
  // An odd final byte cannot form a code unit and is dropped.
  size_t n = b.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[2 * i]) |
                                      (static_cast<std::uint8_t>(b[2 * i + 1]) << 8));
  };
  for (size_t i = 0; i < n; ++i) {
    std::uint32_t u = unit(i);
    // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (u >= kEscapedByteBase + 0x80 && u <= kEscapedByteBase + 0xFF) {
      out += static_cast<char>(u - kEscapedByteBase);
      continue;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    appendUtf8(out, u);
  }
  return out;
}

// The length of the well-formed UTF-8 sequence at s[i] and its code point;
// 0 when the bytes there are not one.
size_t utf8Sequence(std::string_view s, size_t i, std::uint32_t& cp) {
  auto c = static_cast<std::uint8_t>(s[i]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  std::uint32_t min;
  // Lead bytes C0, C1 and F5 to FF never start a sequence; `min` for each length catches overlong
  // forms such as E0 80 80, which would decode to 0.
  if (c >= 0xC2 && c <= 0xDF) len = 2, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, min = 0x10000;
  else return 0;
  if (i + len > s.size()) return 0;
  // The lead byte keeps 5, 4 or 3 payload bits for lengths 2, 3 and 4: C3 A9 gives (0x03 << 6) |
  // 0x29 = 0xE9.
  cp = c & (0x3F >> (len - 1));
  for (size_t k = 1; k < len; ++k) {
    auto cc = static_cast<std::uint8_t>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Surrogate code points and values past U+10FFFF are refused, so every accepted sequence maps to
  // one or two UTF-16 units.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// UTF-8 to UTF-16LE; a byte that is not part of well-formed UTF-8 is escaped.
std::string utf8ToUtf16le(std::string_view s) {
  std::string out;
  auto put = [&](std::uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < s.size();) {
    std::uint32_t cp = 0;
    size_t len = utf8Sequence(s, i, cp);
    // Each bad byte is escaped alone and the scan resumes at the next byte: a lone 0xE9 becomes
    // unit DCE9, written as bytes E9 DC.
    if (len == 0) {
      put(kEscapedByteBase + static_cast<std::uint8_t>(s[i]));
      ++i;
      continue;
    }
    i += len;
    // Code points past FFFF become a surrogate pair: 0x1F600 gives D83D, then DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

std::string decodeFileText(std::string_view bytes) {
  // An FF FE mark means UTF-16LE text, converted to UTF-8; a UTF-8 mark is dropped; anything else,
  // such as a REGEDIT4 file, is kept byte for byte.
  if (bytes.size() >= 2 && static_cast<std::uint8_t>(bytes[0]) == 0xFF &&
      static_cast<std::uint8_t>(bytes[1]) == 0xFE)
    return utf16leToUtf8(bytes.substr(2));
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  return std::string(bytes);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      // Lines end at LF with one trailing CR removed; empty lines are kept, and a last line
      // without LF is kept only when non-empty, so "a\n\n" gives "a" and "".
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) {
    if (cur.back() == '\r') cur.pop_back();
    lines.push_back(cur);
  }
  return lines;
}

// A quoted string with \\ and \" escapes, from s[i] == '"'; advances i past it.
std::optional<std::string> readQuoted(const std::string& s, size_t& i) {
  if (i >= s.size() || s[i] != '"') return std::nullopt;
  std::string out;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    // A backslash takes the next character literally, whatever it is; text with no closing quote
    // yields nothing.
    if (c == '\\' && i + 1 < s.size()) {
      out += s[++i];
    } else if (c == '"') {
      ++i;
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::vector<std::uint8_t>> readHexList(std::string_view s) {
  std::vector<std::uint8_t> out;
  size_t i = 0;
  auto skipSpace = [&] { while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i; };
  skipSpace();
  // Blank data is an empty list, so "hex:" alone reads as zero bytes.
  if (i == s.size()) return out;
  for (;;) {
    skipSpace();
    // Each item must be exactly two hex digits followed by a comma or the end; "1,2" and a
    // trailing comma both fail.
    if (i + 2 > s.size()) return std::nullopt;
    int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    i += 2;
    skipSpace();
    if (i == s.size()) return out;
    if (s[i] != ',') return std::nullopt;
    ++i;
  }
}

bool isStringType(std::uint32_t t) {
  return t == static_cast<std::uint32_t>(RegType::Sz) || t == static_cast<std::uint32_t>(RegType::ExpandSz) ||
         t == static_cast<std::uint32_t>(RegType::MultiSz);
}

// The data part after '='. Nothing when it is not understood; `remove` is set
// for the "-" form.
std::optional<RegValue> readData(const std::string& s, size_t i, bool unicode, bool& remove) {
  remove = false;
  std::string_view rest = std::string_view(s).substr(i);
  // Only the exact text "-" asks for removal; `remove` is set and an empty value returned, which
  // the caller does not store.
  if (rest == "-") {
    remove = true;
    return RegValue{};
  }
  if (!rest.empty() && rest[0] == '"') {
    size_t j = i;
    auto text = readQuoted(s, j);
    // Nothing may follow the closing quote, not even blanks.
    if (!text || j != s.size()) return std::nullopt;
    return RegValue::fromString(*text);
  }
  if (rest.substr(0, 6) == "dword:") {
    std::string_view h = rest.substr(6);
    // At most eight digits, so the value always fits 32 bits: "dword:0000ff10" gives 0xFF10.
    if (h.empty() || h.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : h) {
      int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return RegValue::fromDword(v);
  }
  if (rest.substr(0, 3) == "hex") {
    std::uint32_t type = static_cast<std::uint32_t>(RegType::Binary);
    size_t k = 3;
    // "hex(n)" carries the type number in hexadecimal, up to eight digits; plain "hex" means
    // Binary.
    if (k < rest.size() && rest[k] == '(') {
      size_t close = rest.find(')', k);
      if (close == std::string_view::npos) return std::nullopt;
      std::string num(rest.substr(k + 1, close - k - 1));
      if (num.empty() || num.size() > 8) return std::nullopt;
      char* end = nullptr;
      unsigned long t = std::strtoul(num.c_str(), &end, 16);
      // strtoul must consume every character, so "hex(2z)" is refused.
      if (*end != '\0') return std::nullopt;
      type = static_cast<std::uint32_t>(t);
      k = close + 1;
    }
    if (k >= rest.size() || rest[k] != ':') return std::nullopt;
    auto bytes = readHexList(rest.substr(k + 1));
    if (!bytes) return std::nullopt;
    RegValue v;
    v.type = static_cast<RegType>(type);
    // In a version 5.00 file string-type bytes are UTF-16LE and are stored as UTF-8; in a REGEDIT4
    // file they, like every other type, are kept as read.
    if (unicode && isStringType(type)) {
      std::string u8 = utf16leToUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      v.data.assign(u8.begin(), u8.end());
    } else {
      v.data = std::move(*bytes);
    }
    return v;
  }
  return std::nullopt;
}

// Escapes exactly the two characters whose escapes the quoted-name examples use, and readQuoted
// takes each back literally.
std::string escapeQuoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

bool hasControlCharacter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    // Only bytes below 0x20 and DEL count; the unsigned cast lets bytes from 0x80 up, as in UTF-8
    // sequences, pass.
    return u < 0x20 || u == 0x7F;
  });
}

}  // namespace

// A control character such as a line break could not stay on one quoted line, since the file is
// read line by line.
bool RepresentableValueName(std::string_view name) { return !hasControlCharacter(name); }

bool RepresentableKeyPath(std::string_view path) {
  if (hasControlCharacter(path)) return false;
  // Key lines are read with their blanks trimmed.
  return path.empty() || (path.front() != ' ' && path.front() != '\t' && path.back() != ' ' && path.back() != '\t');
}

ParsedRegFile ParseRegFile(std::string_view bytes) {
  ParsedRegFile result;
  std::vector<std::string> lines = splitLines(decodeFileText(bytes));
  // Blank lines before the header are skipped.
  size_t li = 0;
  while (li < lines.size() && trimBlanks(lines[li]).empty()) ++li;
  // A line that cannot be understood is set aside and reading goes on with
  // the next one, so one damaged line never costs the values after it.
  auto lose = [&](size_t first, size_t last) {
    // Once intact is false, later losses leave badLine at the 1-based number of the first lost
    // line; every lost line's text is kept in order.
    if (result.intact) result.badLine = static_cast<int>(first) + 1;
    result.intact = false;
    for (size_t k = first; k <= last && k < lines.size(); ++k) result.lostLines.push_back(lines[k]);
  };
  if (li == lines.size()) return result;  // an empty file is an empty store
  std::string head = trimBlanks(lines[li]);
  bool unicode;
  // The header fixes how hex string data is decoded for the whole file.
  if (head == "Windows Registry Editor Version 5.00") unicode = true;
  else if (head == "REGEDIT4") unicode = false;
  else {
    // Not a store at all: nothing in it can be trusted.
    lose(li, lines.size() - 1);
    return result;
  }
  ++li;

  std::string root;  // upper-case root name of the current key, "" before any
  std::string key;   // key path below the root
  bool inKey = false;
  for (; li < lines.size(); ++li) {
    size_t first = li;
    std::string line = lines[li];
    // Hex data continues on the next line after a trailing backslash.
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
           li + 1 < lines.size()) {
      // Only a line containing "=hex" and ending in a backslash continues; each following line is
      // trimmed before joining, which absorbs the two-space indent formatHex writes.
      line.pop_back();
      line += trimBlanks(lines[++li]);
    }
    std::string t = trimBlanks(line);
    // Blank lines and lines starting with ';' are ignored.
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      // Until the next good key line, values have no key to go to.
      inKey = false;
      if (t.back() != ']') {
        lose(first, li);
        continue;
      }
      std::string full = t.substr(1, t.size() - 2);
      // Example: "[-hkey_current_user\Software\X]" records "Software\X" under HKEY_CURRENT_USER in
      // removedKeys.
      bool removeKey = !full.empty() && full[0] == '-';
      if (removeKey) full.erase(0, 1);
      size_t slash = full.find('\\');
      std::string r = upperAscii(full.substr(0, slash));
      // The upper-cased root must begin with HKEY_; nothing else about its name is checked.
      if (r.rfind("HKEY_", 0) != 0) {
        lose(first, li);
        continue;
      }
      std::string path = slash == std::string::npos ? "" : full.substr(slash + 1);
      if (removeKey) {
        // A removal line leaves no current key, so values after it are lost until the next key
        // line.
        result.removedKeys[r].push_back(path);
        continue;
      }
      root = r;
      key = path;
      inKey = true;
      auto& tree = result.roots[root];
      // The key is created even when no values follow, so empty keys are kept.
      if (!tree.hasKey(key)) tree.keys.try_emplace(key, RegKey{key, {}});
      continue;
    }
    if (!inKey) {
      lose(first, li);
      continue;
    }
    size_t i = 0;
    std::string name;
    // "@" names the default value, whose name is empty.
    if (line[0] == '@') {
      i = 1;
    } else {
      auto q = readQuoted(line, i);
      if (!q) {
        lose(first, li);
        continue;
      }
      name = *q;
    }
    bool remove = false;
    std::optional<RegValue> value;
    if (i < line.size() && line[i] == '=') value = readData(line, i + 1, unicode, remove);
    if (!value) {
      lose(first, li);
      continue;
    }
    if (remove) {
      // A removed value is taken out of the tree and also listed in removedValues for its root.
      result.roots[root].erase(key, name);
      result.removedValues[root].emplace_back(key, name);
    } else {
      result.roots[root].set(key, name, std::move(*value));
    }
  }
  return result;
}

namespace {

// Bytes are written as two-digit lower-case hex separated by commas; once a line passes 76
// characters and more bytes follow, it ends in a backslash and the next starts with two spaces.
void formatHex(std::string& out, std::string_view prefix, const std::vector<std::uint8_t>& data) {
  std::string line = std::string(prefix);
  char buf[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", data[i]);
    line += buf;
    if (i + 1 < data.size()) {
      line += ',';
      if (line.size() > 76) {
        out += line + "\\\n";
        line = "  ";
      }
    }
  }
  // The last line has no trailing comma; with no data only the prefix is written, e.g. "hex:".
  out += line + "\n";
}

}  // namespace

std::string FormatRegFile(const RegTree& tree, std::string_view rootName) {
  // Output always carries the version 5.00 header, so string data in hex form goes out as
  // UTF-16LE.
  std::string out = "Windows Registry Editor Version 5.00\n";
  // Keys follow the order of tree.keys, each under "[root\path]", or just "[root]" for the empty
  // path.
  for (const auto& [k, key] : tree.keys) {
    out += "\n[" + std::string(rootName);
    if (!key.path.empty()) out += "\\" + key.path;
    out += "]\n";
    for (const auto& [upper, nv] : key.values) {
      const auto& [name, v] = nv;
      std::string lhs = name.empty() ? "@=" : escapeQuoted(name) + "=";
      const auto& d = v.data;
      // Only an Sz value ending in a single NUL, with no other NUL and no CR or LF, goes out as
      // quoted text without that NUL; a line break would split the line when read back.
      bool plainSz = v.type == RegType::Sz && !d.empty() && d.back() == 0 &&
                     std::find(d.begin(), d.end() - 1, std::uint8_t{0}) == d.end() - 1 &&
                     std::find_if(d.begin(), d.end(), [](std::uint8_t c) { return c == '\n' || c == '\r'; }) == d.end();
      if (plainSz) {
        out += lhs + escapeQuoted(std::string(d.begin(), d.end() - 1)) + "\n";
      } else if (v.type == RegType::Dword && d.size() == 4) {
        char buf[16];
        // The data are little-endian: bytes 78 56 34 12 give dword:12345678.
        std::uint32_t x = d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<std::uint32_t>(d[3]) << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", x);
        out += lhs + buf + "\n";
      } else {
        std::vector<std::uint8_t> bytes = d;
        auto t = static_cast<std::uint32_t>(v.type);
        // String types written as hex are converted from UTF-8 to UTF-16LE, matching what
        // ParseRegFile decodes for a 5.00 file.
        if (isStringType(t)) {
          std::string u16 = utf8ToUtf16le(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
          bytes.assign(u16.begin(), u16.end());
        }
        char prefix[24];
        if (v.type == RegType::Binary) std::snprintf(prefix, sizeof prefix, "hex:");
        else std::snprintf(prefix, sizeof prefix, "hex(%x):", t);
        formatHex(out, lhs + prefix, bytes);
      }
    }
  }
  return out;
}

}  // namespace lumadex::platform
