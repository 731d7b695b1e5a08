// SPDX-License-Identifier: GPL-3.0-or-later
// Record access: the busy flag, locks held by others, and the patch operations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "common/text.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "queue_fixture.h"

namespace lumadex::queue {
namespace {

using test::QueueWorld;

// Holds a lock through a separate open of the file, as another process would.
struct ForeignLock {
  int fd;
  ForeignLock(const std::string& path, off_t start, off_t len, short type) {
    fd = ::open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
  }
  ~ForeignLock() { ::close(fd); }
};

TEST(RecordAccess, ALockHeldElsewhereMakesTheTransferFailInAboutAQuarterSecond) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  ASSERT_EQ(w.add("a.bmp"), -1);
  {
    ForeignLock lock(w.env.queueFilePath, 0, 25600, F_WRLCK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadHeaderRecord(w.env.queueFilePath));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(ms.count(), 240);
    EXPECT_LT(ms.count(), 2000);
    EXPECT_TRUE(ReadEntry(w.state, w.env.queueFilePath, 1));  // other records are free
  }
  {
    ForeignLock lock(w.env.queueFilePath, 25600, 5120, F_RDLCK);
    EXPECT_TRUE(ReadEntry(w.state, w.env.queueFilePath, 1));   // readers share
    EXPECT_FALSE(WriteEntry(w.state, w.env.queueFilePath, 1));  // a writer waits, then gives up
    EXPECT_FALSE(w.state.fileBusy);
  }
  EXPECT_TRUE(WriteEntry(w.state, w.env.queueFilePath, 1));
}

TEST(RecordAccess, SlotsOutsideTheTableOrTheFileAreRefused) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  EXPECT_FALSE(ReadEntry(w.state, w.env.queueFilePath, 0));
  EXPECT_FALSE(ReadEntry(w.state, w.env.queueFilePath, 6001));
  EXPECT_FALSE(ReadEntry(w.state, w.env.queueFilePath, 1));  // past the end of the file
  EXPECT_FALSE(WriteEntry(w.state, w.env.queueFilePath, 6001));
  EXPECT_FALSE(WriteEntry(w.state, w.dir / "missing.qu2", 1));  // entries never create a file
}

TEST(PatchHeaderPosition, ChangesOnlyPositionOfWhatIsOnDisk) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  QueueState stale = w.state;  // what another process read earlier
  ASSERT_EQ(w.add("a.bmp"), -1);
  ASSERT_TRUE(PatchHeaderPosition(w.env.queueFilePath, 1));
  auto h = ReadHeaderRecord(w.env.queueFilePath);
  EXPECT_EQ(h->position, 1);
  EXPECT_EQ(h->count, 1);  // the other process's addition survives
  EXPECT_NE(stale.header.count, h->count);
  test::writeText(w.dir / "junk.qu2", std::string(30000, 'j'));
  EXPECT_FALSE(PatchHeaderPosition(w.dir / "junk.qu2", 1));
  EXPECT_EQ(test::readFile(w.dir / "junk.qu2")[3], 'j');
}

TEST(PatchEntryCache, PatchesTheCacheOnlyWhileTheSlotNamesTheSameFile) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  w.ctx.newEntry.originX = 9;
  ASSERT_EQ(w.add("a.bmp"), -1);
  // Someone else changes the tiling meanwhile; the cache patch must keep it.
  ASSERT_TRUE(ReadEntry(w.state, w.env.queueFilePath, 1));
  w.state.entry.tiled = -1;
  ASSERT_TRUE(WriteEntry(w.state, w.env.queueFilePath, 1));

  EntryCacheFacts facts;
  facts.fileTime = FileTime::fromDate(45000.25);
  facts.colorDepth = 24;
  facts.width = 800;
  facts.height = 600;
  facts.infoValid = -1;
  facts.thumbnail.fill(0xFF);
  EXPECT_FALSE(PatchEntryCache(w.env.queueFilePath, 1, w.dir / "other.bmp", facts));
  ASSERT_TRUE(PatchEntryCache(w.env.queueFilePath, 1, "  " + (w.dir / "a.bmp"), facts));
  auto e = ReadEntryRecord(w.env.queueFilePath, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->tiled, -1);
  EXPECT_EQ(e->originX, 9);
  EXPECT_EQ(e->width, 800);
  EXPECT_EQ(e->fileTime, facts.fileTime);
  EXPECT_EQ(e->thumbnail, facts.thumbnail);
  EXPECT_EQ(trimBlanks(e->path), w.dir / "a.bmp");
  EXPECT_EQ(test::readFile(w.env.queueFilePath).size(), 25600u + 5120u);  // grew to the date width
}

}  // namespace
}  // namespace lumadex::queue
