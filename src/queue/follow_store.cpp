// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/follow_store.h"

#include <vector>

namespace lumadex::queue {

namespace {

constexpr const char* kRecursive = "Recursive";
constexpr const char* kFlat = "Flat";

std::vector<std::uint8_t> multiString(const std::vector<std::string>& strings) {
  // Each string is followed by a NUL, and one more NUL closes the list. {"Flat","","/p"} becomes
  // "Flat\0\0/p\0\0".
  std::vector<std::uint8_t> data;
  for (const std::string& s : strings) {
    data.insert(data.end(), s.begin(), s.end());
    data.push_back(0);
  }
  data.push_back(0);
  return data;
}

std::vector<std::string> splitMultiString(const std::vector<std::uint8_t>& data) {
  std::vector<std::string> out;
  std::string cur;
  // Bytes after the last NUL are dropped.
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != 0) {
      cur += static_cast<char>(data[i]);
      continue;
    }
    // The closing empty string ends the list; an empty type filter is the
    // one empty string that belongs to it.
    if (cur.empty() && out.size() != 1) break;
    // In "Flat\0\0/p\0\0", the empty string in second place is kept as the filter; the later empty
    // one ends the list. An empty folder name would end the list early.
    out.push_back(cur);
    cur.clear();
  }
  return out;
}

}  // namespace

std::string FollowedFoldersKey(const Environment& env) {
  return platform::SectionKey(env.appName, env.settingsSection + "\\Followed Folders");
}

std::string TypesText(const std::vector<std::string>& types) {
  std::string out;
  // Types are joined with commas and no spaces.
  for (const std::string& t : types) out += (out.empty() ? "" : ",") + t;
  return out;
}

std::vector<std::string> ParseTypes(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  // The appended comma flushes the last item. Blanks are dropped anywhere, leading dots are
  // stripped, entries are lowercased, and empty ones are skipped: " .JPG, ,png" gives
  // {"jpg","png"}.
  for (char c : text + ",") {
    if (c == ',') {
      while (!cur.empty() && cur.front() == '.') cur.erase(cur.begin());
      if (!cur.empty()) out.push_back(lowerAscii(cur));
      cur.clear();
    } else if (c != ' ') {
      cur += c;
    }
  }
  return out;
}

std::optional<FollowRule> ReadFollowedFolders(const platform::Registry& reg, const Environment& env,
                                              const std::string& queuePath) {
  const platform::RegTree tree = reg.currentUser.snapshot();
  const platform::RegValue* v = tree.find(FollowedFoldersKey(env), queuePath);
  if (!v || v->type != platform::RegType::MultiSz) return std::nullopt;
  const std::vector<std::string> strings = splitMultiString(v->data);
  // A follow list needs the mode, the filter and at least one folder; anything else reads as not
  // following.
  if (strings.size() < 3 || (strings[0] != kRecursive && strings[0] != kFlat)) return std::nullopt;
  FollowRule rule;
  rule.recursive = strings[0] == kRecursive;
  rule.types = ParseTypes(strings[1]);
  rule.folders.assign(strings.begin() + 2, strings.end());
  return rule;
}

bool WriteFollowedFolders(const platform::Registry& reg, const Environment& env, const std::string& queuePath,
                          const FollowRule& rule) {
  const std::string key = FollowedFoldersKey(env);
  if (rule.folders.empty()) {
    reg.currentUser.deleteValue(key, queuePath);
    // Success is judged by reading back: true when the value is absent afterwards, including when
    // it was never there.
    return !reg.currentUser.snapshot().find(key, queuePath);
  }
  // The mode comes first, then the filter, then one string per folder.
  std::vector<std::string> strings{rule.recursive ? kRecursive : kFlat, TypesText(rule.types)};
  strings.insert(strings.end(), rule.folders.begin(), rule.folders.end());
  return reg.currentUser.setValue(key, queuePath, platform::RegValue{platform::RegType::MultiSz, multiString(strings)});
}

}  // namespace lumadex::queue
