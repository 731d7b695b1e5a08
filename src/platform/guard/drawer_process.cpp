// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/drawer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/guard/guard_protocol.h"

// The guard's own environment, which drawerEnvironment copies for each drawer it starts.
extern char** environ;

namespace lumadex::platform::guard {
namespace {

// The environment of the guard, with our two variables set afresh.
std::vector<std::string> drawerEnvironment(std::uint32_t window, int fd) {
  // Entries already named kFdEnv or kWindowEnv are dropped and appended afresh, so the drawer sees
  // exactly one of each, holding this start's values: for fd 7 it gets "LUMADEX32_GUARD_FD=7".
  std::vector<std::string> env;
  std::string fdPrefix = std::string(kFdEnv) + "=";
  std::string windowPrefix = std::string(kWindowEnv) + "=";
  for (char** e = environ; e && *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with(fdPrefix) || v.starts_with(windowPrefix)) continue;
    env.emplace_back(v);
  }
  env.push_back(fdPrefix + std::to_string(fd));
  env.push_back(windowPrefix + std::to_string(window));
  return env;
}

// The pointers aim into `strings`, so that vector must stay alive and unchanged until the spawn;
// the trailing null ends the argv or envp list for posix_spawnp.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

// Zero, one or a negative count gives 200 ms; 2 gives 400 ms, 3 gives 800 ms, and 7 or more shifts
// by 6 to 12800 ms, which the cap cuts to 10000 ms.
std::chrono::milliseconds RestartDelay(int quickDeaths) {
  if (quickDeaths <= 1) return std::chrono::milliseconds(200);
  int shift = std::min(quickDeaths - 1, 6);  // 200 ms << 6 = 12.8 s, capped below
  return std::min(std::chrono::milliseconds(200 << shift), std::chrono::milliseconds(10000));
}

DrawerProcess::DrawerProcess(std::vector<std::string> argv, std::uint32_t guardWindow)
    : argv_(std::move(argv)), window_(guardWindow) {}

DrawerProcess::~DrawerProcess() { closeSocket(); }

bool DrawerProcess::start(std::chrono::steady_clock::time_point now) {
  startedAt_ = now;
  int sv[2];
  // Both ends start close-on-exec; only the drawer's end is cleared below. A failure here counts
  // as a quick death, so retries slow down as RestartDelay grows.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
    ++quickDeaths_;
    return false;
  }
  // Our end stays close-on-exec and never blocks the guard; the drawer's end
  // is inherited.
  fcntl(sv[0], F_SETFL, fcntl(sv[0], F_GETFL) | O_NONBLOCK);
  // Clearing FD_CLOEXEC lets sv[1] survive the exec under the same number that drawerEnvironment
  // wrote into kFdEnv.
  fcntl(sv[1], F_SETFD, 0);

  std::vector<std::string> args = argv_;
  std::vector<std::string> env = drawerEnvironment(window_, sv[1]);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(env);

  // The guard blocks the ending signals; the drawer gets the usual ones back.
  posix_spawnattr_t attr;
  // The guard blocks these signals, and a blocked mask is inherited across exec, so the child gets
  // an empty mask and default handling for each of them.
  posix_spawnattr_init(&attr);
  sigset_t none, ours;
  sigemptyset(&none);
  sigemptyset(&ours);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD, SIGPIPE}) sigaddset(&ours, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &ours);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argp[0], nullptr, &attr, argp.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  // The guard's copy of the drawer's end is closed on success and on failure alike; afterwards the
  // drawer holds the only copy, so its exit shows as end-of-file on sv[0].
  close(sv[1]);
  if (rc != 0) {
    close(sv[0]);
    ++quickDeaths_;
    return false;
  }
  // pid_ and fd_ are set only on success; after a failed start both stay -1, so running() is false
  // and fd() is -1.
  pid_ = pid;
  fd_ = sv[0];
  return true;
}

// A death before kSettledLife adds one to the count; a longer life resets it to 1, so the next
// pause is 200 ms. Example: a third death 2 s after start makes the count 3 and the next pause 800
// ms.
bool DrawerProcess::reaped(pid_t pid, std::chrono::steady_clock::time_point now) {
  if (pid != pid_ || pid_ <= 0) return false;
  pid_ = -1;
  closeSocket();
  if (now - startedAt_ < kSettledLife)
    ++quickDeaths_;
  else
    quickDeaths_ = 1;
  return true;
}

void DrawerProcess::signal(int sig) const {
  // With no drawer, pid_ is -1 and nothing is sent; kill with -1 would reach every process the
  // guard may signal.
  if (pid_ > 0) kill(pid_, sig);
}

void DrawerProcess::closeSocket() {
  // Setting fd_ to -1 makes repeated calls, including the destructor's, close nothing twice.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace lumadex::platform::guard
