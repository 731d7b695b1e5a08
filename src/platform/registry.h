// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The settings store: registry-like keys holding typed values, one tree per
// root (the current user and the machine). Key paths and value names are
// compared without regard to case. Each root is persisted as a text file in
// the registry editor's export format, so values exported on Windows import
// unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace lumadex::platform {

enum class RegType : std::uint32_t {
  None = 0,
  Sz = 1,
  ExpandSz = 2,
  Binary = 3,
  Dword = 4,
  MultiSz = 7,
};

struct RegValue {
  RegType type = RegType::Sz;
  std::vector<std::uint8_t> data;  // REG_SZ data includes its closing NUL

  static RegValue fromString(std::string_view text);
  static RegValue fromDword(std::uint32_t v);
  bool operator==(const RegValue&) const = default;
};

struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return upperAscii(a) < upperAscii(b);
  }
};

// One key: its name as first written, and its values by case-blind name.
struct RegKey {
  std::string path;  // e.g. "Software\Halvoran\Lumadex32", as first written
  std::map<std::string, std::pair<std::string, RegValue>, NoCaseLess> values;  // upper -> (name, value)
  bool operator==(const RegKey&) const = default;
};

// The whole tree of one root.
struct RegTree {
  std::map<std::string, RegKey, NoCaseLess> keys;

  const RegValue* find(std::string_view key, std::string_view name) const;
  void set(std::string_view key, std::string_view name, RegValue v);
  bool erase(std::string_view key, std::string_view name);
  void eraseKey(std::string_view key);
  bool hasKey(std::string_view key) const;
  bool operator==(const RegTree&) const = default;
};

// Health of a store as last read. A damaged store was read only as far as it
// was valid; it is never taken to mean "no password".
enum class StoreHealth { Intact, Missing, Damaged };

class RegistryStore {
 public:
  virtual ~RegistryStore() = default;
  // The current contents (re-read when the backing file changed).
  virtual RegTree snapshot() = 0;
  virtual StoreHealth health() = 0;
  // Read-modify-write of one value under the store's lock. False on failure.
  virtual bool setValue(std::string_view key, std::string_view name, const RegValue& v) = 0;
  virtual bool deleteValue(std::string_view key, std::string_view name) = 0;
  // Merge of a parsed tree (for imports): every value of `from` is written.
  virtual bool merge(const RegTree& from) = 0;
};

// In memory, for tests and for roots that are not persisted.
class MemoryRegistryStore : public RegistryStore {
 public:
  RegTree tree;
  StoreHealth state = StoreHealth::Intact;
  bool failWrites = false;
  RegTree snapshot() override { return tree; }
  StoreHealth health() override { return state; }
  bool setValue(std::string_view key, std::string_view name, const RegValue& v) override;
  bool deleteValue(std::string_view key, std::string_view name) override;
  bool merge(const RegTree& from) override;
};

enum class RegRoot { CurrentUser, LocalMachine };

// The two roots the program uses.
struct Registry {
  RegistryStore& currentUser;
  RegistryStore& localMachine;
  RegistryStore& root(RegRoot r) const { return r == RegRoot::CurrentUser ? currentUser : localMachine; }
};

// Reads one value as text: empty when the key or value is absent or the data
// needs more than 255 bytes; a DWORD as its unsigned decimal text; any other
// type as the data up to its first NUL (empty when there is none).
std::string ReadRegistryValue(const Registry& reg, RegRoot root, std::string_view key,
                              std::string_view name);

// Writes one value as REG_SZ, creating the key; failures are silent.
bool WriteRegistryValue(const Registry& reg, RegRoot root, std::string_view key,
                        std::string_view name, std::string_view text);

// The fixed settings root under Software, as programs of that era kept their
// values; a Windows export of these values therefore imports unchanged.
inline constexpr const char* kSettingsRootKey = "Software\\VB and VBA Program Settings";
inline constexpr const char* kDesktopKey = "Control Panel\\Desktop";

// The key path of one section of an application's settings.
std::string SectionKey(std::string_view app, std::string_view section);

// Per-user application settings: a read of an absent value gives the default.
std::string ReadAppSetting(const Registry& reg, std::string_view app, std::string_view section,
                           std::string_view name, std::string_view def);
bool WriteAppSetting(const Registry& reg, std::string_view app, std::string_view section,
                     std::string_view name, std::string_view text);

}  // namespace lumadex::platform
