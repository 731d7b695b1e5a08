// SPDX-License-Identifier: GPL-3.0-or-later
// Adding, deleting, relinking and walking entries of the current queue.
#include <gtest/gtest.h>

#include "common/text.h"
#include "queue/editing.h"
#include "queue/header_repair.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "queue_fixture.h"

namespace lumadex::queue {
namespace {

using platform::Answer;
using test::QueueWorld;

// Reads the header and entries back from the file on disk rather than from memory. It maps each
// position 1..count to its slot through SlotOf and trims the blank padding of each path. An
// unreadable entry gives "?", so a broken link shows up in the comparison instead of stopping the
// walk. An unreadable header fails the expectation and yields an empty list.
std::vector<std::string> queuedPaths(QueueWorld& w) {
  std::vector<std::string> out;
  auto h = ReadHeaderRecord(w.env.queueFilePath);
  EXPECT_TRUE(h);
  for (int p = 1; h && p <= h->count; ++p) {
    auto e = ReadEntryRecord(w.env.queueFilePath, SlotOf(*h, p));
    out.push_back(e ? trimBlanks(e->path) : "?");
  }
  return out;
}

// Only the origin comes from newEntry, and the tiled flag true is stored as -1. The resize method
// 3 and the 640x480 fixed size are set by the add itself. A new entry has no valid info, no file
// time and a blank thumbnail.
TEST(AddImage, NewEntryTakesTheDefaults) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  w.ctx.newEntry = {true, 12, 34};
  // AddImage and the fixture's add return -1 when an image was added, 0 or 2 when it was not.
  ASSERT_EQ(w.add("a.bmp"), -1);
  auto e = ReadEntryRecord(w.env.queueFilePath, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->tiled, -1);
  EXPECT_EQ(e->originX, 12);
  EXPECT_EQ(e->originY, 34);
  EXPECT_EQ(e->resizeMethod, 3);
  EXPECT_EQ(e->fixedWidth, 640);
  EXPECT_EQ(e->fixedHeight, 480);
  EXPECT_EQ(e->infoValid, 0);
  EXPECT_EQ(e->fileTime, FileTime::none());
  EXPECT_EQ(e->thumbnail[0], ' ');
  EXPECT_EQ(w.state.shownUpperBound(), 100);  // grown to Count + 100 at open
  // The loading flag must be cleared again once the add has finished.
  EXPECT_FALSE(w.env.loading);
}

// A path naming no file adds nothing and shows no dialog at all.
TEST(AddImage, MissingFileIsSkippedSilently) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  SplitPath(w.dir / "nothere.bmp", w.state.pathParts);
  EXPECT_EQ(AddImage(w.ctx), 0);
  EXPECT_EQ(w.state.header.count, 0);
  EXPECT_TRUE(w.dialogs.shown.empty());
}

// Each loop step adds a real 21-character folder until the folder is at least 250 characters.
// Adding "/picture.bmp" (12 characters) then gives at least 262, past the 260-character field. The
// file exists, so the single message is due only to the length.
TEST(AddImage, PathLongerThanTheFieldIsRefusedWithAMessage) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  std::string folder = w.dir.path();
  while (folder.size() < 250) {
    folder += "/dddddddddddddddddddd";
    std::filesystem::create_directory(folder);
  }
  const std::string path = folder + "/picture.bmp";
  test::writeText(path, "x");
  SplitPath(path, w.state.pathParts);
  EXPECT_EQ(AddImage(w.ctx), 0);
  EXPECT_EQ(w.state.header.count, 0);
  ASSERT_EQ(w.dialogs.messages().size(), 1u);
  EXPECT_NE(w.dialogs.messages()[0].find("longer than the 260 characters"), std::string::npos);
}

// The transfers refuse, so the add gives up with return value 2 and one message.
TEST(AddImage, ElevenFailedWritesRestoreTheCount) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  test::writeText(w.dir / "a.bmp", "x");
  SplitPath(w.dir / "a.bmp", w.state.pathParts);
  // Makes every record transfer refuse.
  w.state.fileBusy = true;  // every transfer refuses
  EXPECT_EQ(AddImage(w.ctx), 2);
  EXPECT_EQ(w.state.header.count, 0);
  // The count and the free-slot count are back to the values of an empty queue opened fresh.
  EXPECT_EQ(w.state.header.freeCount, 6000);
  EXPECT_EQ(w.dialogs.messages(), std::vector<std::string>{"An error occurred and the file was not added"});
}

// The first tab-separated item is a full path and the following items are bare names in its
// folder. b.txt is skipped because it is not an image. The folder, with a trailing slash, is kept
// both in memory and in the header record on disk.
TEST(AddChosenFiles, AddsImagesSkipsOthersAndRemembersTheFolder) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  for (const char* n : {"a.bmp", "b.txt", "c.jpg"}) test::writeText(w.dir / n, "x");
  AddChosenFiles(w.ctx, (w.dir / "a.bmp") + "\tb.txt\tc.jpg");
  EXPECT_EQ(queuedPaths(w), (std::vector<std::string>{w.dir / "a.bmp", w.dir / "c.jpg"}));
  EXPECT_EQ(w.state.imageFolder, w.dir.path() + "/");
  auto h = ReadHeaderRecord(w.env.queueFilePath);
  EXPECT_EQ(trimBlanks(h->imageFolder), w.dir.path() + "/");
  EXPECT_TRUE(w.dialogs.shown.empty());
}

// With no tab the whole string is one full path.
TEST(AddChosenFiles, OneFileWithoutTabs) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  test::writeText(w.dir / "only.png", "x");
  AddChosenFiles(w.ctx, w.dir / "only.png");
  EXPECT_EQ(queuedPaths(w), std::vector<std::string>{w.dir / "only.png"});
}

// The cases run in order against one queue. Only the first is added, because a tab means several
// files, and a missing or empty result adds nothing. The stored folder is that of the added file,
// the sub folder, and the label counts the single entry.
TEST(AddBrowsedImage, AddsAnyExistingFileAndStoresItsFolder) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  std::filesystem::create_directories(w.dir / "sub");
  test::writeText(w.dir / "sub/notes.txt", "x");
  test::writeText(w.dir / "a.bmp", "x");
  struct Case {
    std::string result;
    bool added;
  };
  const std::vector<Case> cases = {
      {w.dir / "sub/notes.txt", true},        // the type is not checked here
      {(w.dir / "a.bmp") + "\tb.bmp", false},  // several files: nothing
      {w.dir / "missing.bmp", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AddBrowsedImage(w.ctx, c.result), c.added) << c.result;
  EXPECT_EQ(queuedPaths(w), std::vector<std::string>{w.dir / "sub/notes.txt"});
  EXPECT_EQ(trimBlanks(ReadHeaderRecord(w.env.queueFilePath)->imageFolder), (w.dir / "sub") + "/");
  EXPECT_EQ(w.observer.labels.back(), "Queue: " + QueueBaseName(w.env.queueFilePath) + " (1 Files)");
  EXPECT_TRUE(w.dialogs.shown.empty());
}

// The queue name is compared without regard to case. "taken" is refused because taken.qu2 exists,
// and "a/b" because a slash cannot be part of a file name. "holiday" is then accepted, each
// refusal taking one message box. The queue moves to holiday.qu2 and holds the image, while
// Untitled.QU2 still exists, so the queue was copied rather than renamed.
TEST(NamingUntitled, FirstImageOffersANameAndCopiesTheQueue) {
  QueueWorld w("Untitled.QU2");
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  test::writeText(w.dir / "taken.qu2", "x");
  w.dialogs.answers = {Answer::Yes};
  // The inputs are consumed in order, one per prompt, until a name is accepted.
  w.dialogs.inputs = {std::string("taken"), std::string("a/b"), std::string("holiday")};
  ASSERT_EQ(w.add("a.bmp"), -1);
  EXPECT_EQ(w.dialogs.shown[0].text,
            "Your queue (Image list) is currently 'Untitled.'  Would you like to give it a distinctive name?  "
            "You may also name it later by choosing the 'Queue - Save As' function.");
  EXPECT_EQ(w.dialogs.shown[1].kind, "input");
  EXPECT_EQ(w.dialogs.shown[1].text, "Please provide a unique name for this queue:");
  EXPECT_EQ(w.dialogs.shown[1].title, "Untitled");
  EXPECT_EQ(w.dialogs.messages(),
            (std::vector<std::string>{"taken is already a queue name.  Please Click OK and try another name.",
                                      "a/b is not a valid name for a file.  Click OK and try again."}));
  EXPECT_EQ(w.env.queueFilePath, w.dir / "holiday.qu2");
  EXPECT_EQ(w.savedNames.back(), w.dir / "holiday.qu2");
  EXPECT_EQ(w.observer.labels.back(), "Queue: holiday (1 Files)");
  EXPECT_EQ(queuedPaths(w), std::vector<std::string>{w.dir / "a.bmp"});
  EXPECT_TRUE(std::filesystem::exists(w.dir / "Untitled.QU2"));

  const size_t asked = w.dialogs.shown.size();
  // Once the queue has a name, later adds show no dialog.
  ASSERT_EQ(w.add("b.bmp"), -1);  // the second image asks nothing
  EXPECT_EQ(w.dialogs.shown.size(), asked);
}

// An empty name returns 0, yet the image is still in the queue and the queue keeps its untitled
// name.
TEST(NamingUntitled, EmptyAnswerKeepsTheImageAndTheName) {
  QueueWorld w("untitled.qu2");
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  w.dialogs.answers = {Answer::Yes};
  w.dialogs.inputs = {std::string("")};
  EXPECT_EQ(w.add("a.bmp"), 0);
  EXPECT_EQ(w.env.queueFilePath, w.dir / "untitled.qu2");
  EXPECT_EQ(queuedPaths(w).size(), 1u);
  EXPECT_FALSE(w.env.loading);
}

// Deleting also from disk sends the file to the trash. Pointing XDG_DATA_HOME into the temporary
// folder keeps the trash there. The variable is process-wide, so it is removed straight after the
// call.
TEST(DeleteEntry, RemovesTheItemAndOptionallyTheFile) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  for (const char* n : {"1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp"}) ASSERT_EQ(w.add(n), -1);
  ::setenv("XDG_DATA_HOME", (w.dir.path() + "/data").c_str(), 1);  // the trash of this test
  DeleteEntry(w.ctx, 4, DeleteChoice::QueueAndDisk);
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(w.observer.removed, std::vector<int>{4});
  EXPECT_FALSE(std::filesystem::exists(w.dir / "4.bmp"));
  EXPECT_EQ(queuedPaths(w),
            (std::vector<std::string>{w.dir / "1.bmp", w.dir / "2.bmp", w.dir / "3.bmp", w.dir / "5.bmp"}));
  EXPECT_EQ(w.observer.labels.back(), "Queue: q (4 Files)");
  // Position 0 and position 5, now past the count of 4, are both out of range, and Cancel removes
  // nothing. All three calls leave the count and the slot links intact.
  DeleteEntry(w.ctx, 0, DeleteChoice::QueueOnly);
  DeleteEntry(w.ctx, 5, DeleteChoice::QueueOnly);
  DeleteEntry(w.ctx, 1, DeleteChoice::Cancel);
  EXPECT_EQ(w.state.header.count, 4);
  EXPECT_TRUE(CheckSlots(w.state.header).ok());
}

// The folder chooser opens at the current image folder. Entry 2 keeps its file name b.bmp under
// the chosen folder, while entry 1 is untouched. Copying the old path back into the new record and
// comparing shows that no other field changed.
TEST(Relink, KeepsFileNamesAndChangesNothingElse) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  ASSERT_EQ(w.add("a.bmp"), -1);
  ASSERT_EQ(w.add("b.bmp"), -1);
  auto before = ReadEntryRecord(w.env.queueFilePath, 2);
  w.chooser.answers = {std::string("/new/place/")};
  RelinkSelected(w.ctx, {2});
  EXPECT_EQ(w.chooser.requests[0].mode, ChooserMode::SelectRelinkFolder);
  EXPECT_EQ(w.chooser.requests[0].folder, w.dir.path());
  EXPECT_EQ(queuedPaths(w), (std::vector<std::string>{w.dir / "a.bmp", "/new/place/b.bmp"}));
  auto after = ReadEntryRecord(w.env.queueFilePath, 2);
  after->path = before->path;
  EXPECT_EQ(*after, *before);
  // A folder of 262 characters ("/" + 260 + "/") cannot hold the path, so nothing is relinked, 0
  // is returned and one message is shown.
  EXPECT_EQ(RelinkEntries(w.ctx, {1}, "/" + std::string(260, 'x') + "/"), 0);
  EXPECT_EQ(w.dialogs.messages().size(), 1u);
}

TEST(ExchangeOrder, SwapsTwoPositionsInTheFile) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  ASSERT_EQ(w.add("a.bmp"), -1);
  ASSERT_EQ(w.add("b.bmp"), -1);
  EXPECT_TRUE(ExchangeOrder(w.ctx, 1, 2));
  EXPECT_EQ(queuedPaths(w), (std::vector<std::string>{w.dir / "b.bmp", w.dir / "a.bmp"}));
  // Position 3 is past the count of 2, so the swap is refused.
  EXPECT_FALSE(ExchangeOrder(w.ctx, 1, 3));
}

TEST(FillQueueList, WalksEveryEntryAndShowsProgressEvery200) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  test::writeText(w.dir / "a.bmp", "x");
  SplitPath(w.dir / "a.bmp", w.state.pathParts);
  // pathParts is set once and reused, so the same file is added 450 times. In a fresh queue with
  // no deletions, each position sits in the slot of the same number.
  for (int i = 0; i < 450; ++i) ASSERT_EQ(AddImage(w.ctx), -1);
  w.observer.labels.clear();
  std::vector<int> seen;
  // The callback gets the position, its slot and the entry read from disk, once for each entry in
  // order.
  EXPECT_EQ(FillQueueList(w.ctx, [&](int p, int slot, const QueueEntry& e) {
              seen.push_back(p);
              EXPECT_EQ(slot, p);
              EXPECT_EQ(trimBlanks(e.path), w.dir / "a.bmp");
            }),
            450);
  EXPECT_EQ(seen.size(), 450u);
  // The label shows progress after each 200 entries and the plain count at the end. With 450
  // entries that gives 200, 400 and the final 450.
  EXPECT_EQ(w.observer.labels, (std::vector<std::string>{"Queue: q (200 of 450 Files)",
                                                         "Queue: q (400 of 450 Files)", "Queue: q (450 Files)"}));
  EXPECT_EQ(w.observer.processed, 4);
  EXPECT_TRUE(w.state.listFilled);
  // Once the list is filled, a second call walks nothing and returns 0.
  EXPECT_EQ(FillQueueList(w.ctx, {}), 0);  // already filled
}

// The count in memory is raised to 3 with only one entry written. The walk reads position 1, fails
// at position 2, returns the 1 entry it walked and shows the corruption message.
TEST(FillQueueList, DamagedOrVanishedFileEndsWithTheMessage) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  ASSERT_EQ(w.add("a.bmp"), -1);
  w.state.header.count = 3;  // positions 2 and 3 name no slot
  EXPECT_EQ(FillQueueList(w.ctx, {}), 1);
  EXPECT_EQ(w.dialogs.messages(),
            std::vector<std::string>{"Your Queue file has been corrupted.  Recommended action: Use the Clear "
                                     "Queue option in the File Menu, then rebuild the queue.  Continuing may "
                                     "cause other errors."});
  // With the queue file gone and the filled flag cleared, the walk returns 0 and shows the
  // missing-queue message, which has the path joined in.
  std::filesystem::remove(w.env.queueFilePath);
  w.state.listFilled = false;
  EXPECT_EQ(FillQueueList(w.ctx, {}), 0);
  EXPECT_EQ(w.dialogs.messages().back(), "The Queue file " + w.env.queueFilePath +
                                             "does not exist or is on a disconnected drive.  Recommended "
                                             "procedure is to change to a different queue or start a new one.");
}

}  // namespace
}  // namespace lumadex::queue
