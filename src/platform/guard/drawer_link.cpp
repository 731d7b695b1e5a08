// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/drawer_link.h"

#include <sys/socket.h>

#include <cerrno>

namespace lumadex::platform::guard {
namespace {

bool isInput(MessageType t) {
  return t == MessageType::KeyPress || t == MessageType::ButtonPress || t == MessageType::Motion;
}

}  // namespace

void DrawerLink::send(int fd, const Message& m) {
  if (fd < 0) return;
  if (isInput(m.type) && queue_.size() >= kInputBacklog) return;
  queue_.push_back(encode(m));
  flush(fd);
}

void DrawerLink::flush(int fd) {
  while (fd >= 0 && !queue_.empty()) {
    const Packet& p = queue_.front();
    ssize_t n = ::send(fd, p.data(), p.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Sent, or the drawer is gone (its death is handled when it is reaped).
    queue_.pop_front();
  }
}

}  // namespace lumadex::platform::guard
