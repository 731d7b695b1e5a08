// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The screen-saver password provider ("SCRSAVE"). The password is kept only
// as a salted, memory-hard hash (argon2id, through libsodium) in the per-user
// store; it is never stored, shown or logged in the clear. Protection is
// switched on and off by the desktop value "ScreenSaveUsePassword".
//
// Protection fails closed: a store that cannot be read or parsed is never
// taken to mean "no password". Neither is it taken to mean "no password is
// right": a hash that could be read is checked whatever else in the store
// was damaged, and when the hash itself cannot be read, the copy of it that
// every change keeps in a file of its own is checked instead.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace lumadex::platform {

inline constexpr const char* kProviderName = "SCRSAVE";
inline constexpr const char* kUsePasswordValue = "ScreenSaveUsePassword";
inline constexpr const char* kPasswordHashValue = "ScreenSavePasswordHash";
// Set when damage to the store may have cost the password settings: the
// session stays protected, and no password opens it, until a new password
// is set.
inline constexpr const char* kPasswordLostValue = "ScreenSavePasswordLost";

enum class ChangeResult {
  Changed,       // the new password (or none, when it is empty) is in place
  WrongOld,      // the old password did not verify
  Mismatch,      // the new password and its confirmation differ
  StoreFailed,   // the store could not be written (or read, when it is damaged)
  HashFailed,    // the hashing library failed (out of memory)
};

class ScreenSaverPassword {
 public:
  // `copyPath`: the file that keeps a copy of the hash (PasswordCopyPath()
  // for the real store); empty for none.
  explicit ScreenSaverPassword(const Registry& reg, std::string copyPath = {});

  // A password hash is stored or kept in the copy, or the store is damaged
  // (then one is assumed).
  bool isSet() const;
  // "ScreenSaveUsePassword" is non-zero, or the store is damaged and the
  // value could not be read.
  bool protectionOn() const;
  // Writes "ScreenSaveUsePassword" as a DWORD 1 or 0. False on failure.
  bool setProtection(bool on) const;

  // True when `password` is the one set. With no password set and an intact
  // store and no copy, every answer is right. A hash read from the store is
  // checked even when other lines of the store are damaged; when no hash
  // can be read, the kept copy is checked; with a damaged store and no copy,
  // or a hash that cannot be checked, no answer is right.
  bool verify(std::string_view password) const;

  // Brings the kept copy in line with a hash read whole from an intact
  // store (for passwords set before copies were kept, or by hand). False
  // when the copy could not be written.
  bool refreshCopy() const;

  // Changes the password after checking the old one (ignored when none is
  // set, or when damage lost it). An empty new password removes it.
  ChangeResult change(std::string_view oldPassword, std::string_view newPassword,
                      std::string_view confirmation) const;

 private:
  const Registry& reg_;
  std::string copyPath_;
};

// The file beside the per-user store that keeps a copy of the password hash.
std::string PasswordCopyPath();

// The store's damage rule for the per-user store: when the lines that could
// not be read named a password setting and the recovered tree lacks one of
// them, marks the password as lost in the tree about to be written.
void RecordPasswordDamage(RegTree& recovered, const std::vector<std::string>& lostLines);

// How long to refuse input after `failures` wrong answers in a row: nothing
// for the first, then growing to a cap, so guessing is slow.
std::chrono::milliseconds WrongAnswerDelay(int failures);

// Overwrites a secret's bytes before it is released.
void WipeSecret(std::string& s);

}  // namespace lumadex::platform
