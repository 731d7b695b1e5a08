// SPDX-License-Identifier: GPL-3.0-or-later
// The program's first words to a newcomer: --help and --version answer and
// exit 0; a display that cannot be opened gets one clear line and status 1.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace lumadex {
namespace {

// Holds the exit status, or 128 plus the signal number when the child was killed, and the captured
// output.
struct Ran {
  int status = -1;
  std::string out, err;
};

// The child's stdout and stderr go to files in a fresh temporary folder, and its XDG config and
// data homes point there. Qt's platform choice and Wayland are removed, so DISPLAY, or its
// absence, is the only display setting the child inherits.
Ran run(const std::string& arg, const char* display) {
  lumadex::testing::TempDir dir;
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("WAYLAND_DISPLAY");
    if (display) ::setenv("DISPLAY", display, 1);
    else ::unsetenv("DISPLAY");
    ::execl(LUMADEX32_BIN, LUMADEX32_BIN, arg.c_str(), static_cast<char*>(nullptr));
    // This is reached only if execl failed.
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Ran r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The output is read before `dir` goes out of scope and removes the files.
  r.out = lumadex::testing::ReadText(dir.file("out"));
  r.err = lumadex::testing::ReadText(dir.file("err"));
  return r;
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
  Ran help = run("--help", nullptr);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("/S"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  Ran version = run("--version", nullptr);
  EXPECT_EQ(version.status, 0);
  // An rfind at position 0 is a starts-with check.
  EXPECT_EQ(version.out.rfind("lumadex32 ", 0), 0u) << version.out;
}

TEST(CommandLine, ADisplayThatCannotBeOpenedIsOneClearLine) {
  Ran r = run("/S", ":4093");  // no server there
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot open the X display \":4093\""), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("reinstall"), std::string::npos) << r.err;
  // Exactly one newline means the whole complaint is a single line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace lumadex
