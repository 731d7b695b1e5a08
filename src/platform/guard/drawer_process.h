// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The drawing process of a protected session, started and restarted by the
// guard. The guard outlives it: when it dies the screen stays covered and
// it is started again, after a pause that grows while it keeps dying young.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace lumadex::platform::guard {

// The pause before the next start after `quickDeaths` deaths in a row of a
// drawer that lived less than kSettledLife: 200 ms, doubling to a cap of 10 s.
std::chrono::milliseconds RestartDelay(int quickDeaths);
inline constexpr std::chrono::seconds kSettledLife{5};

class DrawerProcess {
 public:
  DrawerProcess(std::vector<std::string> argv, std::uint32_t guardWindow);
  ~DrawerProcess();
  DrawerProcess(const DrawerProcess&) = delete;
  DrawerProcess& operator=(const DrawerProcess&) = delete;

  // Starts the drawer with a fresh socket pair. False when it could not be
  // started (counts as a quick death).
  bool start(std::chrono::steady_clock::time_point now);
  // Reaps the drawer if `pid` is it; true when it was. Closes the socket.
  bool reaped(pid_t pid, std::chrono::steady_clock::time_point now);
  // Our end of the socket, or -1 while no drawer runs.
  int fd() const { return fd_; }
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }
  // The pause before the next start, from the recent deaths.
  std::chrono::milliseconds nextDelay() const { return RestartDelay(quickDeaths_); }
  // Sends a signal to a running drawer.
  void signal(int sig) const;
  // Forgets our end of the socket (the drawer hung up or sent garbage).
  void closeSocket();
  // The window the next drawer draws in (the guard's cover was replaced).
  void setWindow(std::uint32_t window) { window_ = window; }

 private:
  std::vector<std::string> argv_;
  std::uint32_t window_;
  pid_t pid_ = -1;
  int fd_ = -1;
  int quickDeaths_ = 0;
  std::chrono::steady_clock::time_point startedAt_{};
};

}  // namespace lumadex::platform::guard
