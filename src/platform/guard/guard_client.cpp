// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/guard_client.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace lumadex::platform::guard {
namespace {

// A whole decimal number from an environment variable, or false.
template <typename T>
bool envNumber(const char* name, T& out) {
  const char* v = std::getenv(name);
  if (!v || !*v) return false;
  std::string_view s(v);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool isPacketSocket(int fd) {
  int type = 0;
  socklen_t len = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_SEQPACKET;
}

}  // namespace

std::unique_ptr<GuardClient> GuardClient::fromEnvironment() {
  int fd = -1;
  std::uint32_t window = 0;
  if (!envNumber(kFdEnv, fd) || !envNumber(kWindowEnv, window)) return nullptr;
  if (fd < 0 || window == 0 || !isPacketSocket(fd)) return nullptr;
  auto client = std::make_unique<GuardClient>(fd, window);
  if (!client->followGuard()) client->connected_ = false;
  return client;
}

bool GuardClient::followGuard() {
  // A drawer without its guard draws for a window that is gone: the kernel
  // ends it when the guard dies. The guard may have died before this line,
  // so its pid (the socket's peer, fixed when the pair was made) is checked
  // against the parent afterwards.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) return false;
  ucred peer{};
  socklen_t len = sizeof peer;
  if (getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0) return false;
  return peer.pid > 0 && peer.pid == getppid();
}

GuardClient::GuardClient(int fd, std::uint32_t window) : fd_(fd), window_(window) {
  if (fd_ < 0) return;
  int fl = fcntl(fd_, F_GETFL);
  if (fl != -1) fcntl(fd_, F_SETFL, fl | O_NONBLOCK);
  // Programs the drawer starts (a sound player) must not hold the guard's socket.
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

GuardClient::~GuardClient() {
  if (fd_ >= 0) close(fd_);
}

std::vector<Message> GuardClient::poll() {
  std::vector<Message> out;
  if (!connected()) return out;
  for (;;) {
    // Room for more than one message, so that an oversized one shows as such.
    std::uint8_t buf[kMessageSize * 2];
    ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      Decoded d = decode(std::span<const std::uint8_t>(buf, static_cast<size_t>(n)));
      if (d.ok()) out.push_back(d.message);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) connected_ = false;
    return out;
  }
}

bool GuardClient::requestPassword() { return sendMessage(guard::requestPassword()); }

bool GuardClient::keyTaken() { return sendMessage(guard::keyTaken()); }

bool GuardClient::sendMessage(const Message& m) {
  if (!connected()) return false;
  Packet p = encode(m);
  for (;;) {
    ssize_t n = send(fd_, p.data(), p.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(p.size())) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN)) connected_ = false;
    return false;
  }
}

}  // namespace lumadex::platform::guard
