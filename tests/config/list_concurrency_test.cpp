// SPDX-License-Identifier: GPL-3.0-or-later
// The window's moves and order switches on a queue that another process
// fills and the saver's position write touches at the same time: nothing
// another writer did is undone, the moves land as made, and the list ends
// as the file is.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "list_fixture.h"
#include "queue/header_repair.h"

namespace lumadex::config::test {
namespace {

class ListConcurrency : public ListWorld {};

// A process that adds the given files to the queue, as another window would.
pid_t startAdder(const std::string& queuePath, const std::vector<std::string>& files) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  Environment env;
  env.screenWidthPx = 640;
  env.screenHeightPx = 480;
  env.runMode = RunMode::Configure;
  env.queueFilePath = queuePath;
  queue::QueueState st;
  platform::SilentDialogs boxes;
  queue::QueueContext ctx{env, st, boxes, nullptr, {}, nullptr, {}, {}};
  int failed = 0;
  if (!queue::OpenCurrentQueue(ctx)) _exit(2);
  for (const auto& f : files) {
    st.pathParts = {};
    queue::SplitPath(f, st.pathParts);
    if (queue::AddImage(ctx) != queue::kAdded) ++failed;
  }
  _exit(failed == 0 ? 0 : 1);
}

// A process that writes Position every few milliseconds, as the saver does
// after each picture, until `stopFile` exists.
pid_t startPositionWriter(const std::string& queuePath, const std::string& stopFile) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (int i = 0; access(stopFile.c_str(), F_OK) != 0; ++i) {
    queue::PatchHeaderPosition(queuePath, static_cast<Int16>(1 + i % 20));
    usleep(3000);
  }
  _exit(0);
}

TEST_F(ListConcurrency, MovesAndOrderSwitchesLoseNoOtherWritersChange) {
  for (int i = 0; i < 20; ++i) add("m" + std::to_string(100 + i) + ".bmp");
  refill();
  std::vector<std::string> newFiles;
  for (int i = 0; i < 500; ++i) {
    newFiles.push_back(dir.file("n" + std::to_string(1000 + i) + ".bmp"));
    testing::WriteText(newFiles.back(), "x");
  }
  const std::string stop = dir.file("stop");
  const pid_t writer = startPositionWriter(env.queueFilePath, stop);
  const pid_t adder = startAdder(env.queueFilePath, newFiles);

  // Moves of changing selections up and down, and the order switched, until
  // the adder is done (and at least a few hundred steps).
  int adderStatus = -1;
  unsigned seed = 7;
  for (int step = 0; step < 300 || adderStatus == -1; ++step) {
    seed = seed * 1103515245u + 12345u;
    const int a = 1 + static_cast<int>((seed >> 8) % 20);
    const int b = 1 + static_cast<int>((seed >> 16) % 20);
    click(a == b ? std::vector<int>{a} : std::vector<int>{std::min(a, b), std::max(a, b)});
    commands.MoveSelected(static_cast<int>((seed >> 4) & 1));
    commands.SetDisplayOrder(step % 2 == 0 ? 1 : 2);
    if (adderStatus == -1) {
      int status = 0;
      if (waitpid(adder, &status, WNOHANG) == adder) adderStatus = status;
    }
    ASSERT_LT(step, 100000);
  }
  testing::WriteText(stop, "");
  int writerStatus = 0;
  waitpid(writer, &writerStatus, 0);
  ASSERT_TRUE(WIFEXITED(adderStatus));
  EXPECT_EQ(WEXITSTATUS(adderStatus), 0);

  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->count, 520);
  EXPECT_TRUE(queue::CheckSlots(*h).ok());
  std::set<int> slots;
  for (int p = 1; p <= h->count; ++p) slots.insert(queue::SlotOf(*h, p));
  EXPECT_EQ(slots.size(), 520u);
  // The list follows the file (the added files came into it as they were
  // added), so the file's order is the list's; every file is there once.
  commands.SyncWithFile();
  ASSERT_EQ(list.rowCount(), h->count);
  std::set<std::string> all;
  for (int p = 1; p <= h->count; ++p) {
    const std::string path = trimBlanks(queue::ReadEntryRecord(env.queueFilePath, queue::SlotOf(*h, p))->path);
    EXPECT_EQ(path, list.row(p).text) << p;
    all.insert(path);
  }
  std::set<std::string> expected(newFiles.begin(), newFiles.end());
  for (int i = 0; i < 20; ++i) expected.insert(dir.file("m" + std::to_string(100 + i) + ".bmp"));
  EXPECT_EQ(all, expected);
  EXPECT_EQ(h->order, state.header.order);
}

}  // namespace
}  // namespace lumadex::config::test
