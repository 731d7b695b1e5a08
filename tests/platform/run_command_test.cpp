// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/run_command.h"

#include <gtest/gtest.h>

namespace lumadex::platform {
namespace {

using namespace std::chrono_literals;

TEST(RunCommand, PassesArgumentsUntouchedAndCapturesOutput) {
  // This string is full of shell quoting, substitution and globbing. It comes out unchanged only
  // if no shell parses the arguments.
  const std::string odd = "a b 'c' \"d\"; $(echo e) `f` *";
  // The trailing empty argument fills the second %s, so the output is odd followed by "|". This
  // shows an empty argument is passed through rather than dropped.
  CommandResult r = RunCommand({"printf", "%s|%s", odd, ""}, 5s, true);
  EXPECT_TRUE(r.succeeded());
  EXPECT_EQ(r.output, odd + "|");
}

TEST(RunCommand, ReportsExitCodesMissingProgramsAndTimeouts) {
  EXPECT_EQ(RunCommand({"false"}, 5s).exitCode, 1);
  CommandResult missing = RunCommand({"lumadex-no-such-program"}, 5s);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.succeeded());
  // An empty argument list has no program to run, so nothing is started.
  EXPECT_FALSE(RunCommand({}, 5s).started);
  auto start = std::chrono::steady_clock::now();
  // The 200 ms limit ends a 10 s sleep. The result reports exit code -1 and returns long before
  // the sleep would finish on its own.
  CommandResult slow = RunCommand({"sleep", "10"}, 200ms, true);
  EXPECT_TRUE(slow.started);
  EXPECT_EQ(slow.exitCode, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(RunCommand, DoesNotWaitForHelpersThatKeepTheOutputOpen) {
  // The shell ends at once but leaves a child holding its standard output.
  auto start = std::chrono::steady_clock::now();
  // sh exits straight away, but the backgrounded sleep keeps a copy of standard output open for 2
  // s.
  CommandResult r = RunCommand({"sh", "-c", "echo hi; sleep 2 &"}, 5s, true);
  EXPECT_TRUE(r.succeeded());
  EXPECT_EQ(r.output, "hi\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace lumadex::platform
