// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Whether a full-screen saver with password protection switched on can
// really lock, and how. The lock guard's X11 grabs hold the keyboard and
// pointer only against X11 programs: under a Wayland compositor, Wayland
// programs still get the keys and the desktop's own shortcuts still switch
// away, so there the saver asks the desktop's locker to lock and runs in
// front of it without a lock of its own. A protection with no password set
// would be a lock that any answer opens: the saver says so and does not
// pretend to lock.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace lumadex::startup {

// True in a Wayland session: WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE
// says "wayland".
bool IsWaylandSession(const std::function<std::string(const char*)>& getenv);

enum class LockWay {
  None,           // protection is off: an ordinary saver
  Guard,          // our lock guard holds the screen
  DesktopLocker,  // the desktop's locker was asked to lock; the saver runs in front of it
  NotLocked,      // protection was asked for but cannot be given; `notice` says why
};

struct ProtectionPlan {
  LockWay way = LockWay::None;
  std::string notice;  // shown on the screen for the session, and printed
};

// How long the desktop's locker has to confirm that it locked the session.
inline constexpr std::chrono::milliseconds kLockConfirmWait{2000};

// The plan for a "/S" run. `askDesktopLocker` asks the desktop's locker to
// lock the session and says whether the session is locked now; it is called
// only in a Wayland session with protection on and a password set.
ProtectionPlan PlanProtection(bool protectionOn, bool passwordSet, bool wayland,
                              const std::function<bool()>& askDesktopLocker);

// Says what protection means in a Wayland session; for "/A" when protection
// is on there.
inline constexpr const char* kWaylandProtectionNote =
    "This is a Wayland session: the screen saver's own lock cannot hold the keyboard of Wayland programs "
    "here.  When it starts, it asks the desktop's own screen locker (\"loginctl lock-session\") to lock "
    "the screen; where no such locker answers, the screen saver runs without a lock.";
inline constexpr const char* kNoLockerNotice =
    "Not locked: this is a Wayland session, where the screen saver's own lock cannot hold the keyboard, "
    "and the desktop's screen locker did not lock it when asked (\"loginctl lock-session\").";
inline constexpr const char* kNoPasswordNotice =
    "Not locked: password protection is on, but no password is set.  Set one with \"lumadex32 /A\".";

}  // namespace lumadex::startup
