// SPDX-License-Identifier: GPL-3.0-or-later
// Started with standard descriptors closed (as screen lockers start their
// command), a program of ours opens /dev/null on them before anything else,
// so that what it opens next never becomes its standard error.
#include "platform/std_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

namespace lumadex::platform {
namespace {

// Runs the check in a child with `closed` descriptors closed; its exit
// status says which step failed (0: all well).
int runWithClosed(const std::vector<int>& closed) {
  pid_t pid = fork();
  if (pid == 0) {
    for (int fd : closed) close(fd);
    if (!KeepStandardDescriptorsOpen()) _exit(1);
    struct stat null {}, st {};
    if (stat("/dev/null", &null) != 0) _exit(2);
    for (int fd : closed)
      if (fstat(fd, &st) != 0 || st.st_rdev != null.st_rdev) _exit(3);
    // The next file opened lands above the standard three.
    int next = open("/dev/null", O_RDONLY);
    _exit(next > 2 ? 0 : 4);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{0}, {1, 2}, {2}, {0, 1, 2}})
    EXPECT_EQ(runWithClosed(closed), 0) << "closed: " << closed.size() << " starting at " << closed[0];
}

TEST(StandardDescriptors, OpenOnesAreLeftAlone) {
  int before = dup(2);
  ASSERT_GE(before, 0);
  struct stat a {}, b {};
  ASSERT_EQ(fstat(2, &a), 0);
  EXPECT_TRUE(KeepStandardDescriptorsOpen());
  ASSERT_EQ(fstat(2, &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_dev, b.st_dev);
  close(before);
}

}  // namespace
}  // namespace lumadex::platform
