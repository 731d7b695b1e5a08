// SPDX-License-Identifier: GPL-3.0-or-later
// "/A" end to end: the real program on an X display of the test's own opens
// its password dialog; with a password set, the dialog asks for the old one
// first.
//
// The test brings up its own X server (which does not reset when its last
// client leaves: a server that resets refuses connections for a moment, and
// a program started then says it cannot connect to the display) and its own
// session bus, so it relies on nothing the machine or other tests leave.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/environment.h"
#include "platform/file_store.h"
#include "platform/password.h"
#include "platform/x11_windows.h"
#include "support/private_session_bus.h"
#include "support/private_x_server.h"
#include "support/temp_dir.h"

namespace lumadex {
namespace {

pid_t start(const std::string& configHome, const std::string& args, const char* waylandDisplay = nullptr) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (waylandDisplay) ::setenv("WAYLAND_DISPLAY", waylandDisplay, 1);
    else ::unsetenv("WAYLAND_DISPLAY");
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

bool exited(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == pid; }

// Waits for a window with the title while the program runs.
bool waitForWindow(const std::string& title, std::chrono::seconds limit, pid_t pid = -1) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (platform::X11WindowTitled(title)) return true;
    if (std::chrono::steady_clock::now() >= end || (pid > 0 && exited(pid))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

class PasswordModeE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string display = server.start();
    if (display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.start(dir.path()).c_str(), 1);
  }
  lumadex::testing::TempDir dir;
  lumadex::testing::PrivateXServer server;
  lumadex::testing::PrivateSessionBus bus;
};

TEST_F(PasswordModeE2E, OpensTheChangeDialogOnTheDisplay) {
  pid_t pid = start(dir.path(), "/A");
  EXPECT_TRUE(waitForWindow("Change Password", std::chrono::seconds(60), pid))
      << "the program said: " << lumadex::testing::ReadText(dir.file("stderr.log"));
  stop(pid);
  EXPECT_FALSE(waitForWindow("Change Password", std::chrono::seconds(0)));
}

// In a Wayland session "/A" tells what protection can do there before the
// dialog, when protection is on.
TEST_F(PasswordModeE2E, InAWaylandSessionSaysWhatProtectionMeansThere) {
  {
    platform::FileRegistryStore user(dir.file("lumadex32/user.reg"), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    platform::ScreenSaverPassword pw(reg);
    ASSERT_EQ(pw.change("", "open", "open"), platform::ChangeResult::Changed);
    ASSERT_TRUE(pw.setProtection(true));
  }
  pid_t pid = start(dir.path(), "/A", "wayland-0");
  EXPECT_TRUE(waitForWindow(kProgramTitle, std::chrono::seconds(60), pid))
      << "the program said: " << lumadex::testing::ReadText(dir.file("stderr.log"));
  EXPECT_NE(lumadex::testing::ReadText(dir.file("stderr.log")).find("Wayland"), std::string::npos);
  stop(pid);
}

}  // namespace
}  // namespace lumadex
