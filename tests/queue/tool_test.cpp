// SPDX-License-Identifier: GPL-3.0-or-later
// The queue subcommands of the command-line tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "queue/record_io.h"
#include "queue/records.h"
#include "queue_fixture.h"
#include "tool/json_text.h"
#include "tool/queue_command.h"
#include "platform/registry.h"

namespace lumadex::tool {
namespace {

using queue::test::TempDir;
using queue::test::writeText;

// Result of one in-process run: the exit status and everything written to each stream.
struct ToolRun {
  int status;
  std::string out, err;
};
// Runs the subcommands in-process with string streams in place of the console, so each test can
// check stdout and stderr apart; no settings store is passed here.
ToolRun run(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunQueueCommand(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(QueueTool, NewAddListMoveRemoveCheck) {
  TempDir d;
  const std::string q = d / "t.qu2";
  for (const char* n : {"a.bmp", "b.jpg", "c.png", "notes.txt"}) writeText(d / n, "x");
  EXPECT_EQ(run({"new", q}).status, 0);
  // A second "new" on a file that already exists is refused with status 1.
  EXPECT_EQ(run({"new", q}).status, 1);  // exists
  // Three images go in while the text file and the absent file are refused; the status is 1 even
  // though the accepted three are still added, as the listing below shows.
  ToolRun add = run({"add", q, d / "a.bmp", d / "b.jpg", d / "c.png", d / "notes.txt", d / "gone.bmp"});
  EXPECT_EQ(add.status, 1);  // two refused
  EXPECT_NE(add.err.find("notes.txt: not an image type"), std::string::npos);
  EXPECT_NE(add.err.find("gone.bmp: no such file"), std::string::npos);
  // Columns are position, slot, path, size and fit; "-" stands where the JSON form gives null
  // width and height, and slot equals position because the entries went in order.
  EXPECT_EQ(run({"list", q}).out,
            "1\t1\t" + (d / "a.bmp") + "\t-\t4\n2\t2\t" + (d / "b.jpg") + "\t-\t4\n3\t3\t" + (d / "c.png") + "\t-\t4\n");
  EXPECT_EQ(run({"move", q, "1", "3"}).status, 0);
  // After moving position 1 to 3, positions renumber but each entry keeps its slot: b.jpg (slot 2)
  // is first and a.jpg (slot 1) is last.
  EXPECT_EQ(run({"--json", "list", q}).out,
            "[{\"position\":1,\"slot\":2,\"path\":\"" + (d / "b.jpg") +
                "\",\"width\":null,\"height\":null,\"fit\":4},{\"position\":2,\"slot\":3,\"path\":\"" +
                (d / "c.png") + "\",\"width\":null,\"height\":null,\"fit\":4},{\"position\":3,\"slot\":1,\"path\":\"" +
                (d / "a.bmp") + "\",\"width\":null,\"height\":null,\"fit\":4}]\n");
  // Removing positions 2 and 1 leaves one entry; asking for position 9 past the count is a usage
  // error, status 2.
  EXPECT_EQ(run({"remove", q, "2", "1"}).status, 0);
  EXPECT_EQ(run({"remove", q, "9"}).status, 2);
  // In a sound file Count + FreeCount is 6000: here 1 + 5999.
  EXPECT_EQ(run({"--json", "check", q}).out, "{\"ok\":true,\"count\":1,\"freeCount\":5999,\"problems\":[]}\n");
  ToolRun info = run({"--json", "info", q});
  EXPECT_NE(info.out.find("\"Count\":1,"), std::string::npos);
  EXPECT_NE(info.out.find("\"Signature\":\"QU2\""), std::string::npos);
}

TEST(QueueTool, CheckFindsDamageAndTheScreenOptionDrivesRepairs) {
  TempDir d;
  const std::string q = d / "t.qu2";
  // A header built by hand: InitQueueHeader leaves FreeCount at 6000, so setting Count to 1 makes
  // the sum 6001, and the one order entry points past the table.
  queue::QueueHeader h;
  queue::InitQueueHeader(h);
  h.count = 1;
  h.orderTable[0] = queue::EncodeSlot(7000);  // beyond the table
  queue::test::writeFile(q, queue::EncodeHeader(h));
  ToolRun check = run({"check", q});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("OrderTable[1] names slot 7000"), std::string::npos);
  EXPECT_NE(check.out.find("Count + FreeCount is 6001"), std::string::npos);
  ToolRun list = run({"list", q});
  EXPECT_EQ(list.status, 1);
  // The unreadable entry is still listed, with an empty path and the word "unreadable", and stderr
  // counts how many could not be read.
  EXPECT_EQ(list.out, "1\t7000\t\t-\tunreadable\n");  // listed and marked
  EXPECT_NE(list.err.find("1 entry of " + q + " could not be read"), std::string::npos) << list.err;

  writeText(d / "a.bmp", "x");
  EXPECT_EQ(run({"new", d / "s.qu2"}).status, 0);
  // "--screen WxH" goes before the subcommand and is stored in the new entry's fixed size; the
  // first entry of a fresh queue lands in slot 1, which is read directly.
  EXPECT_EQ(run({"--screen", "640x480", "add", d / "s.qu2", d / "a.bmp"}).status, 0);
  auto e = queue::ReadEntryRecord(d / "s.qu2", 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->fixedWidth, 640);
  EXPECT_EQ(e->fixedHeight, 480);
}

TEST(QueueTool, BadInputIsRefusedClearly) {
  TempDir d;
  writeText(d / "junk.qu2", "not a queue");
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Status 2 marks a bad command line (including a wrong argument count for move), status 1 a file
  // that is missing or of the wrong kind.
  const std::vector<Row> rows = {
      {{}, 2, "usage"},
      {{"frobnicate", "x"}, 2, "unknown command"},
      {{"--screen", "wide", "list", "x"}, 2, "--screen wants WxH"},
      {{"--verbose", "list", "x"}, 2, "unknown option"},
      {{"list", d / "missing.qu2"}, 1, "no queue file"},
      {{"info", d / "junk.qu2"}, 1, "not a queue file"},
      {{"add", d / "junk.qu2", d / "junk.qu2"}, 1, "not a queue file"},
      {{"move", d / "junk.qu2", "1"}, 2, "wrong number of arguments"},
      {{"convert", d / "junk.qu2", d / "n.qu2"}, 1, "not an old-layout queue"},
  };
  for (const Row& r : rows) {
    ToolRun got = run(r.args);
    EXPECT_EQ(got.status, r.status) << got.err;
    EXPECT_NE(got.err.find(r.says), std::string::npos) << got.err;
  }
  // The 11 bytes of "not a queue" remain: neither add nor convert wrote to the junk file.
  EXPECT_EQ(queue::test::readFile(d / "junk.qu2").size(), 11u);  // never overwritten
}

TEST(QueueTool, TakesTheLongerExtensionsOfTheSameTypes) {
  TempDir d;
  const std::string q = d / "t.qu2";
  // Longer and upper-case spellings of the usual extensions are all accepted.
  for (const char* n : {"beach.jpeg", "scan.tiff", "old.JFIF", "cam.jpe"}) writeText(d / n, "x");
  ASSERT_EQ(run({"new", q}).status, 0);
  ToolRun add = run({"add", q, d / "beach.jpeg", d / "scan.tiff", d / "old.JFIF", d / "cam.jpe"});
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_NE(run({"list", q}).out.find((d / "beach.jpeg") + "\t"), std::string::npos);  // the name as it is
}

// New entries take the same defaults as in the window: the default origin
// from the settings and the queue's own default tiling.
TEST(QueueTool, AddTakesTheNewEntryDefaults) {
  TempDir d;
  const std::string q = d / "t.qu2";
  writeText(d / "a.bmp", "x");
  ASSERT_EQ(run({"new", q}).status, 0);
  auto h = queue::ReadHeaderRecord(q);
  ASSERT_TRUE(h);
  // A non-default queue tiling, so the test can see the entry take the queue's value and not a
  // fixed one.
  h->defaultTiled = -1;
  ASSERT_TRUE(queue::WriteHeaderRecord(q, *h));
  // In-memory user and machine stores, so the settings read by add come from this test and not
  // from the machine.
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", "DefaultWallpaperOriginX", "100");
  // 5000 is past the 600-pixel height given by --screen; the entry stores 600, while X at 100 fits
  // within 800 and stays.
  platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", "DefaultWallpaperOriginY", "5000");  // past the screen
  std::ostringstream out, err;
  ASSERT_EQ(RunQueueCommand({"--screen", "800x600", "add", q, d / "a.bmp"}, out, err, &reg), 0) << err.str();
  h = queue::ReadHeaderRecord(q);
  // SlotOf turns position 1 into its slot, so the check does not rely on the slot number.
  auto e = queue::ReadEntryRecord(q, queue::SlotOf(*h, 1));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->originX, 100);
  EXPECT_EQ(e->originY, 600);
  EXPECT_EQ(e->tiled, -1);
}

// Runs with a settings store, as the installed tool does.
ToolRun runWith(const platform::Registry& reg, std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunQueueCommand(args, out, err, &reg);
  return {status, out.str(), err.str()};
}

TEST(QueueTool, SyncFollowsFoldersAndRepeatsTheLastSync) {
  TempDir d;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  const std::string q = d / "t.qu2";
  std::filesystem::create_directories(d / "pics/sub");
  // fake.jpg has a picture extension but not picture content, so sync counts it among the files
  // that are not pictures.
  for (const char* n : {"pics/IMG_10.bmp", "pics/IMG_2.bmp", "pics/sub/c.bmp"}) writeText(d / n, "BM");
  writeText(d / "pics/fake.jpg", "not a picture");
  ASSERT_EQ(run({"new", q}).status, 0);

  // A dry run says what would change and changes nothing.
  ToolRun dry = runWith(reg, {"sync", q, d / "pics", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  // IMG_2 comes before IMG_10, so names are ordered by their numbers and not byte by byte;
  // sub/c.bmp is absent because the run is not recursive.
  EXPECT_EQ(dry.out, "added\t" + (d / "pics/IMG_2.bmp") + "\nadded\t" + (d / "pics/IMG_10.bmp") +
                         "\nwould add 2, kept 0, would remove 0; 1 files are not pictures; queue holds 2\n");
  EXPECT_EQ(queue::ReadHeaderRecord(q)->count, 0);

  // A trailing slash on the folder is accepted; --recursive adds sub/c.bmp, giving 3.
  ToolRun sync = runWith(reg, {"sync", q, d / "pics/", "--recursive"});
  EXPECT_EQ(sync.status, 0) << sync.err;
  EXPECT_NE(sync.out.find("added 3, kept 0, removed 0"), std::string::npos) << sync.out;

  // The bare form repeats it with the folders remembered.
  std::filesystem::remove(d / "pics/IMG_2.bmp");
  writeText(d / "pics/sub/a.bmp", "BM");
  // No folder is given, so the folders and recursion remembered from the last sync are used: IMG_2
  // is gone from disk and removed, sub/a.bmp is new and added.
  ToolRun again = runWith(reg, {"--json", "sync", q});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "{\"dryRun\":false,\"ok\":true,\"added\":[" + JsonString(d / "pics/sub/a.bmp") +
                           "],\"kept\":[" + JsonString(d / "pics/IMG_10.bmp") + "," +
                           JsonString(d / "pics/sub/c.bmp") + "],\"removed\":[" + JsonString(d / "pics/IMG_2.bmp") +
                           "],\"notFitted\":[],\"tooLong\":[],\"missingFolders\":[],\"notPictures\":1,\"count\":3}\n");
  // The removal freed slot 1, and the newly added a.bmp takes it while going to the end of the
  // order, at position 3.
  EXPECT_EQ(run({"list", q}).out, "1\t2\t" + (d / "pics/IMG_10.bmp") + "\t-\t4\n2\t3\t" + (d / "pics/sub/c.bmp") +
                                      "\t-\t4\n3\t1\t" + (d / "pics/sub/a.bmp") + "\t-\t4\n");
}

TEST(QueueTool, SyncRefusesWhatItCannotDo) {
  TempDir d;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  const std::string q = d / "t.qu2";
  ASSERT_EQ(run({"new", q}).status, 0);
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* says;
  } rows[] = {
      {{"sync", q}, 2, "follows no folders yet"},
      {{"sync", q, d.path(), "--types", "jpg,doc"}, 2, "unknown picture type doc"},
      {{"sync", q, d.path(), "--types"}, 2, "--types wants a list"},
      {{"sync", d / "none.qu2", d.path()}, 1, "no queue file"},
      {{"list", q, "--recursive"}, 2, "go with sync only"},
  };
  for (const Row& r : rows) {
    ToolRun t = runWith(reg, r.args);
    EXPECT_EQ(t.status, r.status) << r.says;
    EXPECT_NE(t.err.find(r.says), std::string::npos) << t.err;
  }
  // A folder that is not there is said.
  ToolRun missing = runWith(reg, {"sync", q, d / "gone"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(missing.err.find("folder " + (d / "gone") + " is not there"), std::string::npos);
}

}  // namespace
}  // namespace lumadex::tool
