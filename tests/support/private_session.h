// SPDX-License-Identifier: GPL-3.0-or-later
// What an end-to-end test of a window brings up for itself: an X server and
// a session bus of its own, both ended with the test, so that nothing on a
// desktop machine is touched and nothing left over is relied on.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace lumadex::testing {

// Starts a program that reports one line on the given descriptor; gives
// that line, or "" when none came within ten seconds.
inline std::string StartReporting(pid_t& pid, const std::string& fdArgPrefix,
                                  void (*exec)(const std::string& fdArg)) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    exec(fdArgPrefix + std::to_string(fds[1]));
    _exit(127);
  }
  ::close(fds[1]);
  std::string line;
  pollfd p{fds[0], POLLIN, 0};
  char ch;
  while (pid > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &ch, 1) == 1 && ch != '\n') line += ch;
  ::close(fds[0]);
  return line;
}

inline void StopProcess(pid_t& pid) {
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

// An Xvfb server of the test's own; start() gives its display name, or ""
// when none could be started.
class PrivateXServer {
 public:
  std::string start() {
    std::string number = StartReporting(pid_, "", [](const std::string& fd) {
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
    });
    if (number.empty()) StopProcess(pid_);
    return number.empty() ? std::string() : ":" + number;
  }
  ~PrivateXServer() { StopProcess(pid_); }

 private:
  pid_t pid_ = -1;
};

// A session bus of the test's own, where the toolkit looks for one; its
// address, or "disabled:" (no bus at all, and no bus started on demand)
// when no bus daemon is installed.
class PrivateSessionBus {
 public:
  std::string start() {
    std::string address = StartReporting(pid_, "--print-address=", [](const std::string& fdArg) {
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--address=unix:tmpdir=/tmp", fdArg.c_str(),
               static_cast<char*>(nullptr));
    });
    if (address.empty()) {
      StopProcess(pid_);
      return "disabled:";
    }
    return address;
  }
  ~PrivateSessionBus() { StopProcess(pid_); }

 private:
  pid_t pid_ = -1;
};

}  // namespace lumadex::testing
