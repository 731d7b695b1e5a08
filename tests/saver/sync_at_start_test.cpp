// SPDX-License-Identifier: GPL-3.0-or-later
// The saver's sync of a queue that follows folders at its start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "queue/follow_store.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "queue_fixture.h"
#include "saver/sync_at_start.h"

namespace lumadex::saver {
namespace {

using queue::test::QueueWorld;

TEST(SyncAtStart, OnlyWhenSwitchedOnAndTheQueueFollowsFolders) {
  QueueWorld w;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  settings::SettingsValues on, off;
  on.syncFoldersAtStart = -1;
  // `on` marks the switch as on with -1, the value the settings loader gives a true flag; `off` is
  // left as constructed. With no followed folders written yet, even the switched-on case gives
  // nothing.
  EXPECT_FALSE(FoldersToSyncAtStart(reg, w.env, on));  // follows nothing
  // A rule for the single folder "pics"; the test needs only that the same rule comes back
  // unchanged.
  const queue::FollowRule rule{{w.dir / "pics"}, true, {}};
  ASSERT_TRUE(queue::WriteFollowedFolders(reg, w.env, w.env.queueFilePath, rule));
  EXPECT_FALSE(FoldersToSyncAtStart(reg, w.env, off));
  EXPECT_EQ(FoldersToSyncAtStart(reg, w.env, on), rule);
  // The followed folders belong to one queue path: a copy of the environment that names another
  // queue file finds none for it.
  Environment other = w.env;
  other.queueFilePath = w.dir / "other.qu2";
  EXPECT_FALSE(FoldersToSyncAtStart(reg, other, on));
}

TEST(SyncAtStart, TheBackgroundSyncAddsWithTheQueuesDefaults) {
  QueueWorld w;
  ASSERT_TRUE(queue::OpenCurrentQueue(w.ctx));
  // The queue's default is set to -1 so the entry that the background sync adds can be checked to
  // carry it.
  ASSERT_TRUE(queue::EditHeader(w.state, w.env.queueFilePath, [](queue::QueueHeader& h, queue::RecordFile&) {
                h.defaultTiled = -1;
                return true;
              }) == queue::EditOutcome::Done);
  std::filesystem::create_directories(w.dir / "pics");
  queue::test::writeText(w.dir / "pics/a.bmp", "BM");
  // The origin 7, 9 passed here is expected in the new entry.
  StartSyncInBackground(w.env, queue::FollowRule{{w.dir / "pics"}, false, {}}, 7, 9);
  std::optional<queue::QueueHeader> h;
  // The sync runs on another thread, so the header is polled up to 500 times, 10 ms apart, which
  // is about five seconds, stopping as soon as it shows one entry.
  for (int i = 0; i < 500; ++i) {
    h = queue::ReadHeaderRecord(w.env.queueFilePath);
    if (h && h->count == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(h);
  ASSERT_EQ(h->count, 1);
  auto e = queue::ReadEntryRecord(w.env.queueFilePath, queue::SlotOf(*h, 1));
  ASSERT_TRUE(e);
  // The stored path is compared after trimBlanks, so blanks kept around it in the record do not
  // count.
  EXPECT_EQ(trimBlanks(e->path), w.dir / "pics/a.bmp");
  EXPECT_EQ(e->tiled, -1);
  EXPECT_EQ(e->originX, 7);
  EXPECT_EQ(e->originY, 9);
  // A queue that cannot be read is said, not guessed at.
  Environment gone = w.env;
  gone.queueFilePath = w.dir / "missing.qu2";
  // Run directly rather than in the background, the sync reports the unreadable queue through
  // `ok`.
  EXPECT_FALSE(SyncAtStart(gone, queue::FollowRule{{w.dir / "pics"}, false, {}}, 0, 0).ok);
}

}  // namespace
}  // namespace lumadex::saver
