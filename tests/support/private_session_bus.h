// SPDX-License-Identifier: GPL-3.0-or-later
// A D-Bus session bus of the test's own. The toolkit looks for a session
// bus at start-up (accessibility, desktop settings); without one it may
// start one tied to the X display, which outlives the test. With dbus-daemon
// missing, the address names a socket that is not there, so nothing is
// started and the toolkit does without.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace lumadex::testing {

class PrivateSessionBus {
 public:
  PrivateSessionBus() = default;
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  ~PrivateSessionBus() { stop(); }

  // Starts the bus; the address for DBUS_SESSION_BUS_ADDRESS. `folder` is a
  // private folder for the fallback address.
  std::string start(const std::string& folder) {
    int fds[2];
    if (::pipe(fds) != 0) return deadAddress(folder);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      // Ends with the test program, even when that one crashes: a server
      // left behind would hold the test runner's output open until its timeout.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 2);
      }
      std::string fd = "--print-address=" + std::to_string(fds[1]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", fd.c_str(),
               static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    std::string address;
    pollfd p{fds[0], POLLIN, 0};
    char ch;
    while (pid_ > 0 && ::poll(&p, 1, 5000) == 1 && ::read(fds[0], &ch, 1) == 1 && ch != '\n') address += ch;
    ::close(fds[0]);
    if (address.empty()) {
      stop();
      return deadAddress(folder);
    }
    return address;
  }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  static std::string deadAddress(const std::string& folder) { return "unix:path=" + folder + "/no-session-bus"; }
  pid_t pid_ = -1;
};

}  // namespace lumadex::testing
