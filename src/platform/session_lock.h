// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The desktop's own screen lock, through the login manager (logind, by its
// command-line client). logind answers a lock request with success whether
// or not a screen locker listens for it, so a lock counts only once the
// session's "LockedHint", which a locker sets when the screen is locked,
// says so.
#pragma once

#include <chrono>
#include <string>

namespace lumadex::platform {

enum class SessionLock {
  Locked,        // the request was taken and a locker confirmed it
  NotConfirmed,  // the request was taken, but no locker said it locked
  Refused,       // the login manager refused the request or is not there
};

// Asks the login manager to lock the session `sessionId` (the caller's own
// when empty) and waits at most `confirmWait` for its LockedHint.
SessionLock LockDesktopSession(const std::string& sessionId, std::chrono::milliseconds confirmWait);

}  // namespace lumadex::platform
