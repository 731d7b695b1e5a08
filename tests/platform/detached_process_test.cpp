// SPDX-License-Identifier: GPL-3.0-or-later
// Detached starts: the program is not our child, runs at idle priority when
// asked, and a missing program is reported.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/detached_process.h"

namespace lumadex::platform {
namespace {

// Fields of /proc/<pid>/stat after the command name: field 4 is the parent,
// 19 the nice value, 41 the scheduling policy.
std::vector<std::string> StatFields(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> fields;
  const auto close = all.rfind(')');
  if (close == std::string::npos) return fields;
  std::istringstream rest(all.substr(close + 2));
  fields = {"pid", "comm"};
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

TEST(StartDetached, IdleProgramIsNotOurChildAndRunsAtTheLowestPriority) {
  const int pid = StartDetached({"sleep", "30"}, StartPriority::Idle);
  ASSERT_GT(pid, 0);
  auto f = StatFields(pid);
  ASSERT_GT(f.size(), 41u);
  EXPECT_NE(std::stoi(f[3]), static_cast<int>(::getpid()));
  EXPECT_EQ(f[18], "19");
  EXPECT_EQ(f[40], "5");  // SCHED_IDLE
  ::kill(pid, SIGKILL);
}

TEST(StartDetached, NormalPriorityIsLeftAlone) {
  const int pid = StartDetached({"sleep", "30"});
  ASSERT_GT(pid, 0);
  auto f = StatFields(pid);
  ASSERT_GT(f.size(), 41u);
  EXPECT_EQ(f[40], "0");  // SCHED_OTHER
  ::kill(pid, SIGKILL);
}

TEST(StartDetached, MissingProgramGivesMinusOne) {
  EXPECT_EQ(StartDetached({"/nonexistent/lumadex-no-such-program"}), -1);
  EXPECT_EQ(StartDetached({}), -1);
}

}  // namespace
}  // namespace lumadex::platform
