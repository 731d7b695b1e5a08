// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "common/text.h"
#include "platform/file_store.h"

namespace lumadex::platform {
namespace {

// Strips spaces, tabs and carriage returns from both ends, so lines of files with CR LF endings
// compare like plain ones.
std::string trimAll(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// A file that cannot be opened yields no lines, which callers treat like an empty file; getline
// keeps any carriage return, so raw lines still hold it.
std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Example: "[ colors ]" matches section "Colors", since the inside is trimmed and compared without
// case; a header lacking its closing bracket matches nothing.
bool isSection(const std::string& t, std::string_view section) {
  return t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
         equalsNoCase(trimAll(std::string_view(t).substr(1, t.size() - 2)), section);
}

}  // namespace

std::string DefaultProfilePath() { return UserConfigDir() + "/win.ini"; }

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view def) {
  bool in = false;
  for (const auto& line : readLines(path)) {
    std::string t = trimAll(line);
    // Every header line resets `in`, so each section of that name is searched, and the first
    // matching key wins.
    if (!t.empty() && t.front() == '[') {
      in = isSection(t, section);
      continue;
    }
    if (!in) continue;
    size_t eq = t.find('=');
    // Lines without '=' inside the section, such as comments, are skipped.
    if (eq == std::string::npos) continue;
    if (equalsNoCase(trimAll(std::string_view(t).substr(0, eq)), key)) return trimAll(std::string_view(t).substr(eq + 1));
  }
  return std::string(def);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::vector<std::string> lines = readLines(path);
  std::string entry = std::string(key) + "=" + std::string(value);
  bool in = false, done = false;
  size_t sectionEnd = lines.size();
  bool sectionFound = false;
  // Only the first section of that name is examined: its next header records where the section
  // ends and stops the scan.
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string t = trimAll(lines[i]);
    if (!t.empty() && t.front() == '[') {
      if (in) { sectionEnd = i; break; }
      in = isSection(t, section);
      if (in) sectionFound = true;
      continue;
    }
    if (!in) continue;
    size_t eq = t.find('=');
    if (eq != std::string::npos && equalsNoCase(trimAll(std::string_view(t).substr(0, eq)), key)) {
      // The matching line is replaced by the untrimmed key and value; untouched lines keep their
      // text, carriage returns included.
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (sectionFound) {
      // A new key goes just before the following header, or at the end of the file when the
      // section is last; an absent section is appended together with its key.
      lines.insert(lines.begin() + static_cast<long>(sectionEnd), entry);
    } else {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(entry);
    }
  }
  std::ostringstream out;
  for (const auto& l : lines) out << l << '\n';
  // The whole file is rewritten in one piece, each line ending in a newline, and WriteFileAtomic's
  // result is returned.
  return WriteFileAtomic(path, out.str());
}

}  // namespace lumadex::platform
