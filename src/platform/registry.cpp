// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumadex::platform {

// The stored bytes are the text followed by one closing NUL, so "abc" becomes four bytes, the last
// of them zero.
RegValue RegValue::fromString(std::string_view text) {
  RegValue v;
  v.type = RegType::Sz;
  v.data.assign(text.begin(), text.end());
  v.data.push_back(0);
  return v;
}

RegValue RegValue::fromDword(std::uint32_t d) {
  RegValue v;
  v.type = RegType::Dword;
  // The bytes are stored low byte first: 0x01020304 is stored as 04 03 02 01, the same order
  // dwordText reads them back in.
  for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<std::uint8_t>(d >> (8 * i)));
  return v;
}

// Both lookups are case-blind, so "software\x" finds a key written "Software\X". The pointer
// refers into this tree and holds only while the tree is left unchanged.
const RegValue* RegTree::find(std::string_view key, std::string_view name) const {
  auto k = keys.find(std::string(key));
  if (k == keys.end()) return nullptr;
  auto v = k->second.values.find(std::string(name));
  return v == k->second.values.end() ? nullptr : &v->second.second;
}

void RegTree::set(std::string_view key, std::string_view name, RegValue v) {
  // try_emplace creates the key only when it is absent, and the path is set only then, so a later
  // write in other case keeps the first spelling.
  auto [it, inserted] = keys.try_emplace(std::string(key));
  if (inserted) it->second.path = std::string(key);
  auto& values = it->second.values;
  auto existing = values.find(std::string(name));
  if (existing != values.end())
    existing->second.second = std::move(v);  // keeps the name as first written
  else
    values.emplace(std::string(name), std::make_pair(std::string(name), std::move(v)));
}

// This returns true only when the value existed. The key itself stays, even when it is left with
// no values.
bool RegTree::erase(std::string_view key, std::string_view name) {
  auto k = keys.find(std::string(key));
  if (k == keys.end()) return false;
  return k->second.values.erase(std::string(name)) > 0;
}

void RegTree::eraseKey(std::string_view key) {
  // A key goes with every key below it.
  std::string prefix = upperAscii(key) + "\\";
  for (auto it = keys.begin(); it != keys.end();) {
    std::string up = upperAscii(it->first);
    if (up == upperAscii(key) || up.rfind(prefix, 0) == 0)
      it = keys.erase(it);
    else
      ++it;
  }
}

bool RegTree::hasKey(std::string_view key) const { return keys.count(std::string(key)) > 0; }

bool MemoryRegistryStore::setValue(std::string_view key, std::string_view name, const RegValue& v) {
  // Setting failWrites makes every write fail without changing the tree.
  if (failWrites) {
    errno = ENOSPC;  // as a full disk would
    return false;
  }
  tree.set(key, name, v);
  return true;
}

bool MemoryRegistryStore::deleteValue(std::string_view key, std::string_view name) {
  // This returns true whether or not the value existed, and errno is left untouched on failure.
  if (failWrites) return false;
  tree.erase(key, name);
  return true;
}

bool MemoryRegistryStore::merge(const RegTree& from) {
  if (failWrites) return false;
  for (const auto& [k, key] : from.keys) {
    // A key with no values is still created, so an imported empty key survives the merge.
    if (key.values.empty()) tree.keys.try_emplace(k, RegKey{key.path, {}});
    // The written spellings (key.path and nv.first) are used rather than the map keys, and keys or
    // values already present keep their own spelling.
    for (const auto& [n, nv] : key.values) tree.set(key.path, nv.first, nv.second);
  }
  return true;
}

namespace {

// Data up to its first NUL; empty when it holds none.
std::string textUpToNul(const std::vector<std::uint8_t>& data) {
  auto nul = std::find(data.begin(), data.end(), std::uint8_t{0});
  if (nul == data.end()) return {};
  return std::string(data.begin(), nul);
}

std::string dwordText(const std::vector<std::uint8_t>& data) {
  std::uint32_t v = 0;
  // Up to four bytes are read, low byte first, and shorter data gives a smaller number: {0x2C,
  // 0x01} gives 44 + 256 = "300".
  for (size_t i = 0; i < 4 && i < data.size(); ++i) v |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  return std::to_string(v);
}

}  // namespace

std::string ReadRegistryValue(const Registry& reg, RegRoot root, std::string_view key,
                              std::string_view name) {
  constexpr size_t kBufferBytes = 255;
  // Each call copies the whole snapshot of the root.
  RegTree tree = reg.root(root).snapshot();
  const RegValue* v = tree.find(key, name);
  if (!v) return {};
  // The limit counts the closing NUL: 254 characters plus the NUL is accepted, while 255
  // characters plus the NUL gives empty text.
  if (v->data.size() > kBufferBytes) return {};
  if (v->type == RegType::Dword) return dwordText(v->data);
  return textUpToNul(v->data);
}

bool WriteRegistryValue(const Registry& reg, RegRoot root, std::string_view key,
                        std::string_view name, std::string_view text) {
  // The text is stored up to any NUL inside it, with its closing NUL.
  std::string_view t = text.substr(0, text.find('\0'));
  return reg.root(root).setValue(key, name, RegValue::fromString(t));
}

// For app "Lumadex32" and section "Options" this gives "Software\VB and VBA Program
// Settings\Lumadex32\Options". An empty section gives the application's own key.
std::string SectionKey(std::string_view app, std::string_view section) {
  std::string k = kSettingsRootKey;
  k += '\\';
  k += app;
  if (!section.empty()) {
    k += '\\';
    k += section;
  }
  return k;
}

std::string ReadAppSetting(const Registry& reg, std::string_view app, std::string_view section,
                           std::string_view name, std::string_view def) {
  RegTree tree = reg.currentUser.snapshot();
  const RegValue* v = tree.find(SectionKey(app, section), name);
  if (!v) return std::string(def);
  // Unlike ReadRegistryValue, there is no size limit here. Non-DWORD data with no NUL yields all
  // of its bytes rather than empty text.
  if (v->type == RegType::Dword) return dwordText(v->data);
  auto nul = std::find(v->data.begin(), v->data.end(), std::uint8_t{0});
  return std::string(v->data.begin(), nul);
}

bool WriteAppSetting(const Registry& reg, std::string_view app, std::string_view section,
                     std::string_view name, std::string_view text) {
  // Settings are always written to the current user's root.
  return WriteRegistryValue(reg, RegRoot::CurrentUser, SectionKey(app, section), name, text);
}

}  // namespace lumadex::platform
