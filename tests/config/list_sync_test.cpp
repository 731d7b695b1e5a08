// SPDX-License-Identifier: GPL-3.0-or-later
// The queue list never disagrees with its file: another program's changes
// reach the list before any command acts on a row, a write that fails
// leaves the rows as the file is and says so, repairs made at open reach the
// file, a slot listed twice is listed once, and the queue-file commands keep
// the label, "QueueName" and an existing file in agreement.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "list_fixture.h"
#include "queue/editing.h"
#include "queue/header_repair.h"
#include "support/unwritable.h"

namespace lumadex::config::test {
namespace {

// Another program editing the same queue file (the command-line tool, say),
// with its own state.
struct Outsider {
  explicit Outsider(const std::string& path, const std::string& folder) {
    env.screenWidthPx = 640;
    env.screenHeightPx = 480;
    env.windowsDirectory = folder;
    env.queueFilePath = path;
    queue::OpenCurrentQueue(ctx);
  }
  void add(const std::string& file) {
    if (!std::filesystem::exists(file)) testing::WriteText(file, "img");
    state.pathParts = {};
    queue::SplitPath(file, state.pathParts);
    ASSERT_EQ(queue::AddImage(ctx), queue::kAdded);
  }
  void remove(int position) { ASSERT_TRUE(queue::DeleteEntry(ctx, position, queue::DeleteChoice::QueueOnly)); }
  void move(int from, int to) { ASSERT_TRUE(queue::MoveOrder(ctx, from, to)); }

  Environment env;
  queue::QueueState state;
  platform::ScriptedDialogs boxes;
  queue::QueueContext ctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
};

class ListSync : public ListWorld {
 protected:
  Outsider outsider() { return Outsider(env.queueFilePath, dir.path()); }
  // The row that shows the file whose name starts with `letter`, 0 when none.
  int rowOf(char letter) const {
    for (int r = 1; r <= list.rowCount(); ++r)
      if (letterOf(list.row(r).text) == letter) return r;
    return 0;
  }
  // The rows are the file's entries, in its order, tagged 1, 2, 3...
  void expectRowsAreTheFile() {
    EXPECT_EQ(rowLetters(), fileLetters());
    for (int r = 1; r <= list.rowCount(); ++r) EXPECT_EQ(list.row(r).tag, r);
  }
};

struct OutsideCase {
  const char* name;
  std::function<void(Outsider&, const testing::TempDir&)> change;
  char clicked;           // the row clicked, as the list showed it before the change
  const char* fileAfter;  // the queue after the window's delete
};

class OutsideThenDelete : public ListSync, public ::testing::WithParamInterface<OutsideCase> {};

// The queue b, g, j, p, t is listed; another program changes the file; the
// user clicks a row of the list as it stood and deletes it. Exactly that
// picture goes, or nothing when another program removed it already.
TEST_P(OutsideThenDelete, RemovesExactlyTheClickedPicture) {
  const OutsideCase& c = GetParam();
  makeQueue("bgjpt");
  {
    Outsider o = outsider();
    c.change(o, dir);
  }
  const int r = rowOf(c.clicked);
  ASSERT_NE(r, 0);
  click({r});
  dialogs.deletes.push_back(queue::DeleteChoice::QueueOnly);
  commands.DeleteSelected();
  EXPECT_EQ(fileLetters(), c.fileAfter);
  expectRowsAreTheFile();
  EXPECT_TRUE(dialogs.box.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OutsideThenDelete,
    ::testing::Values(
        OutsideCase{"RemovedAbove", [](Outsider& o, auto&) { o.remove(1); }, 'P', "GJT"},
        OutsideCase{"Added", [](Outsider& o, auto& d) { o.add(d.file("x.bmp")); }, 'G', "BJPTX"},
        OutsideCase{"MovedLastToFirst", [](Outsider& o, auto&) { o.move(5, 1); }, 'P', "TBGJ"},
        OutsideCase{"ClickedOneRemoved", [](Outsider& o, auto&) { o.remove(2); }, 'G', "BJPT"},
        // The freed slot is taken again by a new picture at the same place.
        OutsideCase{"SlotReused",
                    [](Outsider& o, auto& d) {
                      o.remove(5);
                      o.add(d.file("x.bmp"));
                    },
                    'T', "BGJPX"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListSync, AfterAnOutsideRemovalARowShowsItsOwnEntry) {
  makeQueue("bgjpt");
  outsider().remove(1);
  click({rowOf('G')});
  dialogs.deletes.push_back(queue::DeleteChoice::QueueOnly);
  commands.DeleteSelected();
  // The row "p" shows p, and "Delete" removes p.
  click({rowOf('P')});
  EXPECT_EQ(letterOf(state.entry.path), 'P');
  dialogs.deletes.push_back(queue::DeleteChoice::QueueOnly);
  commands.DeleteSelected();
  EXPECT_EQ(fileLetters(), "JT");
  expectRowsAreTheFile();
}

TEST_F(ListSync, OutsideChangesReachTheListAndLabelAndKeepTheSelection) {
  makeQueue("bgjp");
  click({rowOf('J'), rowOf('P')});
  outsider().add(dir.file("x.bmp"));
  outsider().remove(1);
  view.labels.clear();
  EXPECT_TRUE(commands.SyncWithFile());
  expectRowsAreTheFile();
  EXPECT_EQ(rowLetters(), "GJPX");
  // The same entries stay selected, at their new rows.
  EXPECT_EQ(list.selectedRows(), (std::vector<int>{2, 3}));
  ASSERT_FALSE(view.labels.empty());
  EXPECT_NE(view.labels.back().find("4 Files"), std::string::npos) << view.labels.back();
  // Nothing changed since: nothing to do.
  EXPECT_FALSE(commands.SyncWithFile());
}

TEST_F(ListSync, ListDetailsRefillFromTheFile) {
  makeQueue("bgj");
  outsider().remove(2);
  commands.fileNameOnly();
  EXPECT_EQ(rowLetters(), "BJ");
  expectRowsAreTheFile();
}

TEST_F(ListSync, MovingAfterAnOutsideMoveMovesTheSelectedEntry) {
  makeQueue("bgjp");
  click({rowOf('J')});
  outsider().move(4, 1);  // p b g j
  commands.MoveSelected(0);
  EXPECT_EQ(fileLetters(), "PBJG");
  expectRowsAreTheFile();
  EXPECT_EQ(letterOf(list.row(list.selectedRows().at(0)).text), 'J');
}

TEST_F(ListSync, AFailedWriteLeavesTheRowsAsTheFileIsAndSaysWhy) {
  makeQueue("bgj");
  testing::Unwritable locked(env.queueFilePath);
  if (!locked.ok()) GTEST_SKIP() << "no way to make a file unwritable here";
  click({rowOf('G')});
  dialogs.deletes.push_back(queue::DeleteChoice::QueueOnly);
  commands.DeleteSelected();
  EXPECT_EQ(fileLetters(), "BGJ");
  expectRowsAreTheFile();
  ASSERT_EQ(dialogs.box.messages().size(), 1u);
  EXPECT_EQ(dialogs.box.messages()[0], "Error accessing " + env.queueFilePath + ".  Permission denied.");

  // A move says so too, and the rows go back.
  click({rowOf('J')});
  commands.MoveSelected(0);
  EXPECT_EQ(fileLetters(), "BGJ");
  expectRowsAreTheFile();
  EXPECT_EQ(dialogs.box.messages().size(), 2u);
  EXPECT_FALSE(commands.timer3Running());
}

TEST_F(ListSync, AnAddToAFileNobodyMayWriteSaysWhyAndAddsNoRow) {
  makeQueue("b");
  testing::Unwritable locked(env.queueFilePath);
  if (!locked.ok()) GTEST_SKIP() << "no way to make a file unwritable here";
  EXPECT_EQ(add("c.bmp"), queue::kAddFailed);
  EXPECT_EQ(dialogs.box.messages(),
            std::vector<std::string>{"Error accessing " + env.queueFilePath + ".  Permission denied."});
  EXPECT_EQ(fileLetters(), "B");
  expectRowsAreTheFile();
}

TEST_F(ListSync, RepairsMadeAtOpenReachTheFileWithTheNextHeaderWrite) {
  // A queue whose resize fields are all zero, as a new file of another
  // program has them.
  queue::QueueHeader zeros;
  queue::InitQueueHeader(zeros);
  ASSERT_TRUE(queue::WriteHeaderRecord(env.queueFilePath, zeros));
  ASSERT_TRUE(queue::OpenCurrentQueue(qctx));
  EXPECT_EQ(queue::ReadHeaderRecord(env.queueFilePath)->thresholdWidth, 0);  // not written by the open
  commands.SetDisplayOrder(2);
  const auto h = queue::ReadHeaderRecord(env.queueFilePath);
  ASSERT_TRUE(h);
  const DefaultResize expected{0, 0, 640, 480, 0, 0, 640, 480, 320, 240};
  EXPECT_EQ(DefaultResizeOf(*h), expected);
  EXPECT_EQ(DefaultResizeOf(state.header), expected);
  EXPECT_EQ(h->order, 1);
}

TEST_F(ListSync, ARepairIsNotForcedOnAFieldAnotherEditorSetSince) {
  queue::QueueHeader zeros;
  queue::InitQueueHeader(zeros);
  ASSERT_TRUE(queue::WriteHeaderRecord(env.queueFilePath, zeros));
  ASSERT_TRUE(queue::OpenCurrentQueue(qctx));
  auto other = *queue::ReadHeaderRecord(env.queueFilePath);
  other.thresholdWidth = 100;
  ASSERT_TRUE(queue::WriteHeaderRecord(env.queueFilePath, other));
  commands.SetDisplayOrder(1);
  const auto h = queue::ReadHeaderRecord(env.queueFilePath);
  EXPECT_EQ(h->thresholdWidth, 100);
  EXPECT_EQ(h->thresholdHeight, 240);
}

TEST_F(ListSync, ASlotListedTwiceIsListedOnceAndDeletingItKeepsTheOthers) {
  makeQueue("bgj");
  auto h = *queue::ReadHeaderRecord(env.queueFilePath);
  h.orderTable[3] = h.orderTable[0];  // b again at position 4
  h.count = 4;
  ASSERT_TRUE(queue::WriteHeaderRecord(env.queueFilePath, h));
  ASSERT_TRUE(queue::OpenCurrentQueue(qctx));
  refill();
  EXPECT_EQ(rowLetters(), "BGJ");
  click({rowOf('J')});
  dialogs.deletes.push_back(queue::DeleteChoice::QueueOnly);
  commands.DeleteSelected();
  EXPECT_EQ(fileLetters(), "BG");
  const auto written = queue::ReadHeaderRecord(env.queueFilePath);
  EXPECT_TRUE(queue::CheckSlots(*written).ok());
}

TEST(RemoveRepeatedSlots, KeepsTheFirstOfEachSlotAndMovesPositionWithTheRest) {
  queue::QueueHeader h;
  queue::InitQueueHeader(h);
  const int slots[] = {3, 1, 3, 2, 1, 4};
  for (int i = 0; i < 6; ++i) h.orderTable[static_cast<size_t>(i)] = queue::EncodeSlot(slots[i]);
  h.count = 6;
  h.position = 4;  // slot 2, which ends up third
  EXPECT_EQ(queue::RemoveRepeatedSlots(h), 2);
  EXPECT_EQ(h.count, 4);
  std::vector<int> kept;
  for (int p = 1; p <= h.count; ++p) kept.push_back(queue::SlotOf(h, p));
  EXPECT_EQ(kept, (std::vector<int>{3, 1, 2, 4}));
  EXPECT_EQ(h.position, 3);
  EXPECT_EQ(queue::RemoveRepeatedSlots(h), 0);
}

TEST_F(ListSync, ThePopupListsTheQueuesFolderAndStoresFullPaths) {
  std::filesystem::create_directories(dir.file("queues"));
  env.queueFilePath = dir.file("queues/one.qu2");
  ASSERT_TRUE(queue::OpenCurrentQueue(qctx));
  queue::QueueHeader h;
  queue::InitQueueHeader(h);
  ASSERT_TRUE(queue::WriteHeaderRecord(dir.file("queues/two.qu2"), h));
  ASSERT_TRUE(queue::WriteHeaderRecord(dir.file("elsewhere.qu2"), h));
  commands.ShowQueueFileMenu();
  ASSERT_FALSE(view.popups.empty());
  EXPECT_EQ(view.popups.back(), (std::vector<std::string>{"one.qu2", "two.qu2"}));
  commands.SwitchQueue(1);
  EXPECT_EQ(env.queueFilePath, dir.file("queues/two.qu2"));
  ASSERT_FALSE(savedNames.empty());
  EXPECT_EQ(savedNames.back(), dir.file("queues/two.qu2"));
}

TEST_F(ListSync, AQueueFromThePopupThatCannotBeOpenedLeavesTheCurrentOne) {
  makeQueue("bg");
  const std::string before = env.queueFilePath;
  // An old-layout queue under the new extension, whose conversion is declined.
  testing::WriteText(dir.file("old.qu2"), "QUE" + std::string(6000, ' '));
  commands.ShowQueueFileMenu();
  ASSERT_EQ(view.popups.back(), (std::vector<std::string>{"old.qu2", "q.qu2"}));
  savedNames.clear();
  commands.SwitchQueue(0);
  EXPECT_EQ(env.queueFilePath, before);
  EXPECT_TRUE(savedNames.empty());
  EXPECT_EQ(rowLetters(), "BG");
  EXPECT_EQ(state.header.count, 2);
  ASSERT_FALSE(view.labels.empty());
  EXPECT_EQ(view.labels.back(), "Queue: q (2 Files)");
}

TEST_F(ListSync, QueueNameIsStoredAsAFullPath) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  qctx.saveQueueName("sub/../q.qu2");
  std::filesystem::current_path(before);
  ASSERT_FALSE(savedNames.empty());
  EXPECT_EQ(savedNames.back(), dir.file("q.qu2"));
}

TEST_F(ListSync, ANewQueueThatCannotBeMadeLeavesTheQueueOpenBeforeCurrent) {
  std::filesystem::create_directories(dir.file("locked"));
  testing::Unwritable locked(dir.file("locked"));
  if (!locked.ok()) GTEST_SKIP() << "no way to make a folder unwritable here";
  makeQueue("bg");
  const std::string before = env.queueFilePath;
  view.labels.clear();
  chooser.answers.push_back(dir.file("locked/new.qu2"));
  commands.startNewQueue();
  EXPECT_EQ(env.queueFilePath, before);
  EXPECT_TRUE(savedNames.empty() || savedNames.back() == before);
  EXPECT_FALSE(std::filesystem::exists(dir.file("locked/new.qu2")));
  for (const std::string& l : view.labels) EXPECT_EQ(l.find("new"), std::string::npos) << l;
  ASSERT_EQ(dialogs.box.messages().size(), 1u);
  EXPECT_NE(dialogs.box.messages()[0].find("Permission denied"), std::string::npos) << dialogs.box.messages()[0];
  EXPECT_EQ(rowLetters(), "BG");
}

TEST_F(ListSync, DeletingTheQueueAndPickingNoneLeavesAnExistingQueueCurrent) {
  env.userDataDirectory = dir.file("data");
  std::filesystem::create_directories(env.userDataDirectory);
  makeQueue("bg");
  const std::string deleted = env.queueFilePath;
  dialogs.box.answers.push_back(platform::Answer::Yes);
  commands.DeleteQueue();  // the chooser that follows is cancelled
  EXPECT_FALSE(std::filesystem::exists(deleted));
  EXPECT_EQ(env.queueFilePath, queue::DefaultQueuePath(env));
  EXPECT_TRUE(std::filesystem::exists(env.queueFilePath));
  ASSERT_FALSE(savedNames.empty());
  EXPECT_EQ(savedNames.back(), env.queueFilePath);
  ASSERT_FALSE(view.labels.empty());
  EXPECT_NE(view.labels.back().find("untitled"), std::string::npos) << view.labels.back();
  EXPECT_EQ(list.rowCount(), 0);
}

}  // namespace
}  // namespace lumadex::config::test
