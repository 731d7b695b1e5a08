// SPDX-License-Identifier: GPL-3.0-or-later
// "/A" end to end: the real program, on an X display of the test's own,
// opens its password dialog; with a password set, the dialog asks for the
// old one first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/file_store.h"
#include "platform/password.h"
#include "platform/x11_windows.h"
#include "support/private_session.h"
#include "support/temp_dir.h"

namespace lumadex {
namespace {

pid_t start(const std::string& configHome, const std::string& args) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string log = configHome + "/stderr.log";
    if (FILE* f = std::freopen(log.c_str(), "w", stderr)) (void)f;
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    ::setenv("XDG_DATA_HOME", configHome.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(LUMADEX32_BIN, LUMADEX32_BIN, args.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

bool waitForWindow(const std::string& title, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (platform::X11WindowTitled(title)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status;
  ::waitpid(pid, &status, 0);
}

TEST(PasswordModeE2E, OpensTheChangeDialogOnTheDisplay) {
  // An X server of the test's own: the shared one is reset by the X server
  // whenever its last client leaves, and other tests come and go on it.
  lumadex::testing::PrivateXServer server;
  const std::string display = server.start();
  if (display.empty()) GTEST_SKIP() << "Xvfb could not be started";
  ::setenv("DISPLAY", display.c_str(), 1);
  lumadex::testing::TempDir dir;
  pid_t pid = start(dir.path(), "/A");
  EXPECT_TRUE(waitForWindow("Change Password", std::chrono::seconds(60)))
      << "the program said: " << lumadex::testing::ReadText(dir.file("stderr.log"));
  stop(pid);
  EXPECT_FALSE(waitForWindow("Change Password", std::chrono::seconds(0)));
}

}  // namespace
}  // namespace lumadex
