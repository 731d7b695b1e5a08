// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The screen-saver password provider ("SCRSAVE"). The password is kept only
// as a salted, memory-hard hash (argon2id, through libsodium) in the per-user
// store; it is never stored, shown or logged in the clear. Protection is
// switched on and off by the desktop value "ScreenSaveUsePassword".
//
// Protection fails closed: a store that cannot be read or parsed is never
// taken to mean "no password".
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
  explicit ScreenSaverPassword(const Registry& reg);

  // A password hash is stored, or the store is damaged (then one is assumed).
  bool isSet() const;
  // "ScreenSaveUsePassword" is non-zero, or the store is damaged and the
  // value could not be read.
  bool protectionOn() const;
  // Writes "ScreenSaveUsePassword" as a DWORD 1 or 0. False on failure.
  bool setProtection(bool on) const;

  // True when `password` is the one set. With no password set and an intact
  // store, every answer is right; with a damaged store or a hash that cannot
  // be checked, none is.
  bool verify(std::string_view password) const;

  // Changes the password after checking the old one (ignored when none is
  // set, or when damage lost it). An empty new password removes it.
  ChangeResult change(std::string_view oldPassword, std::string_view newPassword,
                      std::string_view confirmation) const;

 private:
  const Registry& reg_;
};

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
