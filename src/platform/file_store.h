// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A registry root persisted as one file in the export format.
//
// Readers never see a half-written file: a write goes to a temporary file in
// the same folder (mode 0600), is flushed to disk and renamed over the old
// one, and the folder is flushed too. Every read-modify-write holds a lock
// file, so two processes that write at once lose nothing. A file that cannot
// be read or parsed is reported as damaged and kept aside before it is first
// replaced; reading skips what it cannot understand, so the rewrite keeps
// every value that could be read. A write that changes nothing leaves the
// file alone. Names and key paths that the file format cannot hold are
// refused. Temporary files that a killed writer left behind are removed at
// the next write (those of this store only, untouched for a minute).
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>

#include "platform/registry.h"

namespace lumadex::platform {

class FileRegistryStore : public RegistryStore {
 public:
  // Called before a damaged file is first rewritten, with the tree about to
  // be written and the lines that could not be read, so that a caller can
  // record in the tree what the damage may have cost.
  using DamageRule = std::function<void(RegTree& recovered, const std::vector<std::string>& lostLines)>;

  // `rootName` is the export's root ("HKEY_CURRENT_USER", ...).
  FileRegistryStore(std::string path, std::string rootName, DamageRule onDamage = {});

  RegTree snapshot() override;
  StoreHealth health() override;
  bool setValue(std::string_view key, std::string_view name, const RegValue& v) override;
  bool deleteValue(std::string_view key, std::string_view name) override;
  bool merge(const RegTree& from) override;

  const std::string& path() const { return path_; }

 private:
  struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  // Loads the file if it changed since the last load.
  void refresh();
  template <typename Edit>
  bool modify(Edit edit);

  std::string path_;
  std::string rootName_;
  DamageRule onDamage_;
  std::vector<std::string> lostLines_;
  RegTree cache_;
  Stamp stamp_;
  bool loaded_ = false;
  StoreHealth health_ = StoreHealth::Missing;
};

// The per-user store file: $XDG_CONFIG_HOME/lumadex32/user.reg (or
// ~/.config/lumadex32/user.reg).
std::string DefaultUserStorePath();

// The per-user folder of the program's own files (settings, desktop colour).
std::string UserConfigDir();

// A folder for files kept across runs and reboots:
// $XDG_DATA_HOME/lumadex32 (or ~/.local/share/lumadex32).
std::string UserDataDir();

// Creates a folder and its parents (mode 0700 for the ones it makes).
bool MakeDirs(const std::string& dir);

// Writes a whole file atomically and durably (temporary file, fsync,
// rename, fsync of the folder), with the permission bits `mode`. False on
// any failure; the old file stays.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, unsigned mode = 0600);

}  // namespace lumadex::platform

namespace lumadex::platform {

// The machine-wide store: $LUMADEX32_MACHINE_STORE when set; else the
// installed one beside the program (<prefix>/share/lumadex32/machine.reg
// for a program in <prefix>/bin); else the build tree's.
std::string MachineStorePath(const std::string& programDir, const std::string& buildTreeStore);

// The folder of the running program ("." when it cannot be told).
std::string ProgramDir();

// The running program's own path, or "" when it cannot be told.
std::string ProgramPath();

// The per-user store: $LUMADEX32_USER_STORE when set, else the default.
std::string UserStorePath();

}  // namespace lumadex::platform
