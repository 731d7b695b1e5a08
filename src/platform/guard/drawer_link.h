// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Messages to the drawer, sent without ever blocking the guard. Input that
// the drawer is too slow to take is dropped once a backlog builds; password
// progress, results and Quit are always kept.
#pragma once

#include <deque>

#include "platform/guard/guard_protocol.h"

namespace lumadex::platform::guard {

class DrawerLink {
 public:
  // Input messages beyond this many waiting ones are dropped.
  static constexpr std::size_t kInputBacklog = 64;

  // Queues `m` for the drawer at `fd` and sends what the socket takes.
  void send(int fd, const Message& m);
  // Sends what waits; call when `fd` is writable.
  void flush(int fd);
  bool pending() const { return !queue_.empty(); }
  // Forgets everything (the drawer is gone).
  void reset() { queue_.clear(); }

 private:
  std::deque<Packet> queue_;
};

}  // namespace lumadex::platform::guard
