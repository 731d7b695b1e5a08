// SPDX-License-Identifier: GPL-3.0-or-later
// An X server of the test's own (Xvfb on a free display number), so that no
// other test's windows, grabs or pointer moves reach it, and no display of
// the machine it runs on (a desktop's, or one the suite shares) is needed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace lumadex::testing {

class PrivateXServer {
 public:
  PrivateXServer() = default;
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer() { stop(); }

  // Starts the server; its display name (":N"), or "" when none started.
  // The server writes its number once it takes connections, and it does not
  // reset when its last client leaves, so the next test can connect at once.
  // `screen` is the screen's size and depth, "WxHxD"; `withoutExtension`,
  // when given, is an extension the server leaves out ("MIT-SHM").
  std::string start(const std::string& screen = "1024x768x24", const std::string& withoutExtension = "") {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      // Ends with the test program, even when that one crashes: a server
      // left behind would hold the test runner's output open until its timeout.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      std::vector<const char*> argv{"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                                    "-nolisten", "tcp", "-noreset"};
      if (!withoutExtension.empty()) argv.insert(argv.end(), {"-extension", withoutExtension.c_str()});
      argv.push_back(nullptr);
      ::execvp("Xvfb", const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char ch;
    while (pid_ > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(fds[0]);
    if (number.empty()) stop();
    return number.empty() ? std::string() : ":" + number;
  }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace lumadex::testing
