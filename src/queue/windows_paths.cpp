// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/windows_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "common/text.h"

namespace lumadex::queue {
namespace {

// Windows-1252 at 0x80..0x9F; 0 marks the five bytes the code page leaves
// undefined, which are kept as the C1 control of the same number.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Well-formed UTF-8 that holds at least one byte above 0x7F.
bool isNonAsciiUtf8(std::string_view s) {
  bool high = false;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    if (c < 0x80) len = 1;
    else if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3;
    else if (c >= 0xF0 && c <= 0xF4) len = 4;
    else return false;
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    high = high || len > 1;
    i += len;
  }
  return high;
}

// A case fold good for file names: ASCII and the Latin-1 letters (two-byte
// UTF-8 from U+00C0 to U+00DE, but U+00D7) become lower case.
std::string foldCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < s.size()) {
      auto d = static_cast<unsigned char>(s[i + 1]);
      out += static_cast<char>(c);
      out += static_cast<char>(d >= 0x80 && d <= 0x9E && d != 0x97 ? d + 0x20 : d);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The components of a Windows path after its prefix, split at backslashes
// (and slashes), empty ones dropped.
std::vector<std::string> components(std::string_view rest) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// A prefix or path in one comparable form: backslashes, no trailing
// separators, folded case.
std::string comparable(std::string_view p) {
  std::string s(p);
  std::replace(s.begin(), s.end(), '/', '\\');
  while (s.size() > 1 && s.back() == '\\' && !(s.size() == 3 && s[1] == ':')) s.pop_back();
  if (s.size() == 3 && s[1] == ':') s.pop_back();  // "C:\" and "C:" are one drive
  return foldCase(s);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The names in `folder` equal to `name` without regard to case.
std::vector<std::string> caseMatches(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  DIR* d = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!d) return found;
  const std::string want = foldCase(name);
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && foldCase(n) == want) found.push_back(n);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::optional<FolderMap> ParseFolderMap(std::string_view text, const std::string& home) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  FolderMap m;
  m.windowsPrefix = trimBlanks(std::string(text.substr(0, eq)));
  std::string local = trimBlanks(std::string(text.substr(eq + 1)));
  if (local == "~") local = home;
  else if (local.rfind("~/", 0) == 0) local = home + local.substr(1);
  while (local.size() > 1 && local.back() == '/') local.pop_back();
  if (m.windowsPrefix.empty() || local.empty() || local[0] != '/') return std::nullopt;
  if (!IsWindowsPath(m.windowsPrefix)) return std::nullopt;
  m.localFolder = local;
  return m;
}

std::optional<CodePage> CodePageByName(std::string_view name) {
  const std::string n = foldCase(name);
  if (n == "1252" || n == "cp1252" || n == "windows-1252") return CodePage::Windows1252;
  if (n == "latin1" || n == "latin-1" || n == "iso-8859-1" || n == "28591") return CodePage::Latin1;
  if (n == "utf-8" || n == "utf8" || n == "65001") return CodePage::Utf8;
  return std::nullopt;
}

std::string ToUtf8(std::string_view stored, CodePage page) {
  if (page == CodePage::Utf8 || isNonAsciiUtf8(stored)) return std::string(stored);
  std::string out;
  for (char ch : stored) {
    auto c = static_cast<unsigned char>(ch);
    std::uint32_t cp = c;
    if (page == CodePage::Windows1252 && c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] != 0)
      cp = kCp1252High[c - 0x80];
    appendUtf8(out, cp);
  }
  return out;
}

bool IsWindowsPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) return true;
  return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

MappedPath MapWindowsPath(std::string_view windowsPath, const std::vector<FolderMap>& maps, size_t fieldWidth) {
  MappedPath result;
  if (!IsWindowsPath(windowsPath)) {
    result.status = MapStatus::NotWindows;
    result.path = std::string(windowsPath);
    return result;
  }
  const std::string path = comparable(windowsPath);
  const FolderMap* best = nullptr;
  size_t bestLength = 0;
  for (const FolderMap& m : maps) {
    const std::string prefix = comparable(m.windowsPrefix);
    // The prefix must end at a component boundary of the path.
    const bool matches = path.compare(0, prefix.size(), prefix) == 0 &&
                         (path.size() == prefix.size() || path[prefix.size()] == '\\' || prefix.back() == '\\');
    if (matches && prefix.size() >= bestLength) {
      best = &m;
      bestLength = prefix.size();
    }
  }
  if (!best) {
    result.path = std::string(windowsPath);
    return result;
  }
  // The rest, from the original text (same length as the comparable form
  // up to the prefix, as folding keeps byte lengths).
  std::string original(windowsPath);
  std::replace(original.begin(), original.end(), '/', '\\');
  const std::vector<std::string> parts =
      components(std::string_view(original).substr(std::min(bestLength, original.size())));

  std::string local = best->localFolder;
  result.status = MapStatus::Found;
  for (const std::string& part : parts) {
    if (result.status == MapStatus::Found) {
      const std::string exact = local + "/" + part;
      if (exists(exact)) {
        local = exact;
        continue;
      }
      std::vector<std::string> matches = caseMatches(local, part);
      if (matches.size() == 1) {
        local += "/" + matches[0];
        continue;
      }
      if (matches.size() > 1) {
        result.status = MapStatus::Ambiguous;
        for (const auto& m : matches) result.candidates.push_back(local + "/" + m);
      } else {
        result.status = MapStatus::Missing;
      }
    }
    local += "/" + part;
  }
  if (result.status == MapStatus::Found && !exists(local)) result.status = MapStatus::Missing;
  result.path = local;
  if (fieldWidth != 0 && local.size() > fieldWidth) result.status = MapStatus::TooLong;
  return result;
}

const char* MapStatusName(MapStatus s) {
  switch (s) {
    case MapStatus::Found: return "found";
    case MapStatus::Missing: return "missing";
    case MapStatus::Ambiguous: return "ambiguous";
    case MapStatus::Unmapped: return "unmapped";
    case MapStatus::TooLong: return "too long";
    case MapStatus::NotWindows: return "not a Windows path";
  }
  return "?";
}

}  // namespace lumadex::queue
