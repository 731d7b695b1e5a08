// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The drawing process's side of a protected session: the guard's window to
// draw in, and the socket over which input arrives and the password is
// asked for. No Qt: the saver window polls fd() from its own event loop.
//
// The drawer makes its window a child of window() and never grabs; every
// key, click and pointer move comes from poll(), and the drawer counts them
// by the session's usual rules. Where those rules would end the session, it
// calls requestPassword() and shows its password prompt; PasswordProgress
// gives the number of characters to show as bullets (it can also arrive
// unasked, when the guard began taking the password before this drawer
// ran). PasswordResult Refused or Cancelled puts the session back to
// running, Accepted ends it, and Quit (or connected() turning false) means
// the guard is done: the drawer tidies up quickly and exits.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/guard/guard_protocol.h"

namespace lumadex::platform::guard {

class GuardClient {
 public:
  // The guard that started this process, from LUMADEX32_GUARD_FD and
  // LUMADEX32_GUARD_WINDOW; null when either is missing or malformed, or the
  // fd is not a packet socket (the process does not run under a guard).
  // The process is set to be killed when the guard dies; when the guard is
  // gone already, the client comes back not connected() and the drawer
  // should exit at once.
  static std::unique_ptr<GuardClient> fromEnvironment();

  // Takes over `fd` (made non-blocking and close-on-exec).
  GuardClient(int fd, std::uint32_t window);
  ~GuardClient();
  GuardClient(const GuardClient&) = delete;
  GuardClient& operator=(const GuardClient&) = delete;

  // The guard's window: the parent for the drawer's own window.
  std::uint32_t window() const { return window_; }
  // Readable when messages wait; poll it, then call poll().
  int fd() const { return fd_; }
  // False once the guard has closed its end.
  bool connected() const { return fd_ >= 0 && connected_; }

  // Every message waiting now, in order; never blocks. Messages that do not
  // decode are skipped.
  std::vector<Message> poll();

  // Asks the guard to take the password. False when the guard has gone.
  bool requestPassword();
  // Tells the guard that a forwarded key was used by the drawer (a slideshow
  // key). False when the guard has gone.
  bool keyTaken();

 private:
  bool sendMessage(const Message& m);
  // Ties this process's life to the guard's. False when the guard (the
  // socket's peer) is no longer this process's parent.
  bool followGuard();

  int fd_ = -1;
  std::uint32_t window_ = 0;
  bool connected_ = true;
};

}  // namespace lumadex::platform::guard
