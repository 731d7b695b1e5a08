// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One protected session: the guard's event loop over the X connection, the
// drawer's socket and the signals. It ends only when the right password was
// typed; the drawer dying, a signal or a broken image never ends it.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/guard/drawer_link.h"
#include "platform/guard/drawer_process.h"
#include "platform/guard/guard_options.h"
#include "platform/guard/key_text.h"
#include "platform/guard/lock_window.h"
#include "platform/guard/password_entry.h"

namespace lumadex::platform::guard {

// After this many key presses passed on with no word from the drawer over
// kHungAfter, the drawer is taken to hang and is restarted: a key always
// leads a working drawer to ask for the password by the second press.
inline constexpr int kHungKeys = 3;
inline constexpr std::chrono::seconds kHungAfter{5};
// A key passed to the drawer at most this long before it asks for the
// password is the key that made it ask.
inline constexpr std::chrono::seconds kOpeningKeyAge{1};
// How long the drawer may take to finish after the session ends. The
// screen is already given back by then; the drawer may still be telling the
// desktop about the wallpaper, whose tools get five seconds in all, and then
// set the root window's wallpaper when they fail.
inline constexpr std::chrono::milliseconds kQuitWait{8000};

// How often the guard makes sure it still holds the grabs, and how often it
// tries again while it does not.
inline constexpr std::chrono::milliseconds kGrabCheckEvery{500};
inline constexpr std::chrono::milliseconds kGrabRetryEvery{50};

class GuardSession {
 public:
  // `signalFd` reads the blocked ending signals and SIGCHLD.
  GuardSession(xcb_connection_t* c, LockWindow& lock, KeyText& keys, PasswordEntry& entry,
               DrawerProcess& drawer, int signalFd);

  // Runs until the password is accepted (kExitUnlocked) or the X connection
  // breaks (kExitDisplayLost).
  int run();

 private:
  using TimePoint = Clock::time_point;
  void handleX(xcb_generic_event_t* e, TimePoint now);
  void handleKey(const xcb_key_press_event_t* e, TimePoint now);
  void handleDrawer(TimePoint now);
  void handleSignals(TimePoint now);
  void apply(const EntryReply& r);
  void forward(const Message& m);
  void drawerGone(TimePoint now);
  void startDrawer(TimePoint now);
  int pollTimeout(TimePoint now) const;
  int finish();
  void forgetOpening();
  void holdGrabs(TimePoint now);

  xcb_connection_t* c_;
  LockWindow& lock_;
  KeyText& keys_;
  PasswordEntry& entry_;
  DrawerProcess& drawer_;
  int signalFd_;
  DrawerLink link_;
  std::optional<TimePoint> restartAt_;
  bool unlocked_ = false;
  int keysUnanswered_ = 0;
  TimePoint firstUnanswered_{};
  std::string opening_;  // the text of the last key passed to the drawer
  TimePoint openingAt_{};
  TimePoint nextGrabCheck_{};
  bool grabsHeld_ = true;

};

}  // namespace lumadex::platform::guard
