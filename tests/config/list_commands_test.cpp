// SPDX-License-Identifier: GPL-3.0-or-later
// The queue list's rules without a display: moves, selection and enabling,
// the keyboard map, deleting, the order and gamma entries, the origin
// prompts, list details, drops and the queue-file commands.
#include <gtest/gtest.h>

#include <thread>

#include "imaging/queue_fit.h"
#include "list_fixture.h"
#include "settings/settings.h"
#include "support/scoped_env.h"

namespace lumadex::config::test {
namespace {

// Adds nothing to ListWorld; the plain tests below share its queue, list, dialogs and commands.
class ListCommandsTest : public ListWorld {};

// One row of the move table: the rows clicked, the direction, the row letters expected afterwards
// and the selection expected afterwards.
struct MoveCase {
  const char* name;
  std::vector<int> selected;
  // 0 moves the selection up and 1 moves it down, as the cases below show.
  int direction;
  const char* rows;  // the rows after the move
  std::vector<int> selectedAfter;
};

class MoveTable : public ListWorld, public ::testing::WithParamInterface<MoveCase> {};

// Each case builds a five-row queue, clicks the given rows and makes one move, then checks the
// list, its selection and the queue file against each other.
TEST_P(MoveTable, MovesBlocksAndKeepsTheFileInStep) {
  const MoveCase& c = GetParam();
  makeQueue("abcde");
  click(c.selected);
  commands.MoveSelected(c.direction);
  EXPECT_EQ(rowLetters(), c.rows);
  EXPECT_EQ(list.selectedRows(), c.selectedAfter);
  // The file's entry order must match the list rows after the move, so each move is written to the
  // queue file and not only shown.
  EXPECT_EQ(fileLetters(), c.rows);
  // Tags stay with the rows.
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(list.row(r).tag, r);
}

// Worked case ThreeApartDown: rows 1, 2 and 4 (A, B, D) move down, so C rises above A and B to
// give C A B, and E rises above D to give E D, which is CABED with the selection at 2, 3 and 5.
// The last argument names each instance after its case's name.
INSTANTIATE_TEST_SUITE_P(
    Rows, MoveTable,
    ::testing::Values(MoveCase{"TopBlockUpStays", {1, 2}, 0, "ABCDE", {1, 2}},
                      MoveCase{"PairUp", {2, 3}, 0, "BCADE", {1, 2}},
                      MoveCase{"FirstStaysBlockBelowMoves", {1, 3, 4}, 0, "ACDBE", {1, 2, 3}},
                      MoveCase{"LastRowDown", {5}, 1, "ABCDE", {5}},
                      MoveCase{"BottomBlockDownStays", {4, 5}, 1, "ABCDE", {4, 5}},
                      MoveCase{"ThreeApartDown", {1, 2, 4}, 1, "CABED", {2, 3, 5}},
                      MoveCase{"OneUp", {5}, 0, "ABCED", {4}}),
    [](const auto& info) { return std::string(info.param.name); });

// Moving the last row down changes no rows, yet the header is still written, and the test checks
// that by file times and by the header's position.
TEST_F(ListCommandsTest, LastRowDownStillWritesTheHeader) {
  makeQueue("abc");
  click({3});
  // Another editor's change to the header meanwhile is kept by the write,
  // and the write itself shows in the file's time.
  const auto before = std::filesystem::last_write_time(env.queueFilePath);
  // The 20 ms gaps let each later write show as a newer modification time than the one read before
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The position is changed straight in the file, not through the commands, so the later move must
  // keep a value it never set.
  ASSERT_TRUE(queue::PatchHeaderPosition(env.queueFilePath, 2));
  const auto patched = std::filesystem::last_write_time(env.queueFilePath);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  commands.MoveSelected(1);
  // The first check only proves that the patch itself moved the time, so the one after it can tell
  // the move's write apart.
  EXPECT_GT(patched, before);
  EXPECT_GT(std::filesystem::last_write_time(env.queueFilePath), patched);
  // The move's header write still holds the patched position 2, so the write keeps another
  // editor's change.
  EXPECT_EQ(queue::ReadHeaderRecord(env.queueFilePath)->position, 2);
  EXPECT_EQ(rowLetters(), "ABC");
}

// 300 entries are added and rows 101 to 200 form one block, so each step moves 100 rows at once.
TEST_F(ListCommandsTest, HoldingAnArrowMovesABlockOneStepPerTickAndWritesEachStep) {
  for (int i = 0; i < 300; ++i) add("p" + std::to_string(i) + ".bmp");
  refill();
  std::vector<int> block;
  for (int r = 101; r <= 200; ++r) block.push_back(r);
  click(block);
  const std::string firstText = list.row(101).text;
  commands.arrowPressed(0);
  EXPECT_TRUE(commands.timer3Running());
  // An interval of 1 right after the press makes the first tick come almost at once.
  EXPECT_EQ(commands.timer3Interval(), 1);
  // Intervals read after ticks 1 to 4: the first tick sets a 500 ms wait before repeating, then
  // each later tick sets 50 ms.
  const int intervals[] = {500, 50, 50, 50};
  for (int step = 1; step <= 4; ++step) {
    commands.timer3Tick();
    EXPECT_EQ(commands.timer3Interval(), intervals[step - 1]);
    EXPECT_TRUE(commands.timer3Running());
    // The block's first text sits one row higher per tick, and the list scrolls to that row.
    EXPECT_EQ(list.row(101 - step).text, firstText);
    EXPECT_EQ(list.scrolledTo, 101 - step);
    // The file follows every step: one header write per tick.
    auto h = queue::ReadHeaderRecord(env.queueFilePath);
    // SlotOf turns the list position into the entry's slot in the file through the header, so this
    // reads the entry now at that position.
    auto e = queue::ReadEntryRecord(env.queueFilePath, queue::SlotOf(*h, 101 - step));
    EXPECT_EQ(trimBlanks(e->path), firstText);
  }
  // Four ticks move the block's top from 101 to 97, and all 100 rows stay selected.
  EXPECT_EQ(list.selectedRows().front(), 97);
  EXPECT_EQ(list.selectedRows().size(), 100u);
  commands.arrowReleased();
  EXPECT_FALSE(commands.timer3Running());
  // Releasing stops the timer and leaves the move direction at -1.
  EXPECT_EQ(commands.moveDirection(), -1);
}

// A press released before the timer's first tick (a touchpad tap) still
// moves one step, and only one; a held press moves no extra step on release.
TEST_F(ListCommandsTest, AQuickClickOnAnArrowMovesOneStep) {
  makeQueue("abcd");
  click({3});
  commands.arrowPressed(0);
  commands.arrowReleased();
  // The release alone moved C above B once, in the list and in the file.
  EXPECT_EQ(rowLetters(), "ACBD");
  EXPECT_EQ(fileLetters(), "ACBD");
  EXPECT_FALSE(commands.timer3Running());
  commands.arrowPressed(1);
  // Here the tick makes the one step, moving C back down, and the release after it adds none, so
  // the rows are ABCD again.
  commands.timer3Tick();
  commands.arrowReleased();
  EXPECT_EQ(rowLetters(), "ABCD");
  EXPECT_FALSE(commands.timer3Running());
}

TEST_F(ListCommandsTest, ArrowsDoNothingUntilARowIsClicked) {
  makeQueue("ab");
  // Selecting in the list without a click does not reach the commands, so an arrow press starts no
  // timer.
  list.select({2});
  commands.arrowPressed(0);
  EXPECT_FALSE(commands.timer3Running());
}

TEST_F(ListCommandsTest, EnablingFollowsClicksNotReleases) {
  makeQueue("abcd");
  EXPECT_FALSE(commands.action("deleteImage").enabled);
  // A click on one row turns on every entry that needs a selection, including those that need
  // exactly one row.
  click({2});
  for (const char* n : {"deleteImage", "relinkImage", "resizeSelected", "soundsSelected", "positionSelected",
                        "popupEdit", "editImage"})
    EXPECT_TRUE(commands.action(n).enabled) << n;
  EXPECT_EQ(core.state().selectionKind, kOneSelected);
  EXPECT_TRUE(commands.action("singleImage").checked);
  // The view is given the same enabled and checked state that the command entry holds.
  EXPECT_EQ(view.applied["deleteImage"], commands.action("deleteImage"));

  // With two rows selected the entries that need exactly one row turn off, while delete stays on.
  click({1, 3});
  EXPECT_TRUE(commands.action("deleteImage").enabled);
  EXPECT_FALSE(commands.action("positionSelected").enabled);
  EXPECT_FALSE(commands.action("popupEdit").enabled);
  EXPECT_EQ(core.state().selectionKind, kSeveralSelected);

  // Ctrl-clicking every row off: a release recomputes the kind only.
  list.unselectAll();
  // A release with every row off sets the kind to nothing selected but leaves the entries as the
  // last click set them.
  commands.mouseReleased(false);
  EXPECT_EQ(core.state().selectionKind, kNothingSelected);
  EXPECT_TRUE(commands.action("deleteImage").enabled);

  // selectNone turns the entries off and hides the arrows.
  commands.selectNone();
  EXPECT_FALSE(commands.action("deleteImage").enabled);
  EXPECT_FALSE(*view.arrows);
}

TEST_F(ListCommandsTest, RightReleaseShowsThePopup) {
  makeQueue("ab");
  list.select({1});
  commands.rowClicked(1);
  // A release with true, after a row was clicked, shows the list popup once.
  commands.mouseReleased(true);
  EXPECT_EQ(view.listPopups, 1);
}

TEST_F(ListCommandsTest, FillHidesTheQueueEntriesUntilItEnds) {
  for (int i = 0; i < 450; ++i) add("p" + std::to_string(i) + ".bmp");
  std::vector<std::map<std::string, bool>> during;
  std::vector<int> rowsSeen;
  // This hook runs whenever the fill lets events through, and it records which queue entries are
  // visible at that moment and how many rows have been listed.
  view.onProcessEvents = [&] {
    std::map<std::string, bool> vis;
    for (const char* n : {"addImage", "fileNameOnly", "fullPath", "newQueue", "changeQueue", "clearQueue",
                          "saveQueueAs", "deleteQueue", "viewThumbnails", "exit", "deleteImage"})
      vis[n] = commands.action(n).visible;
    during.push_back(vis);
    rowsSeen.push_back(list.rowCount());
    EXPECT_TRUE(view.filling);
  };
  refill();
  ASSERT_EQ(during.size(), 4u);  // twice at 200 and twice at 400
  EXPECT_EQ(rowsSeen.front(), 200);
  for (const auto& [name, visible] : during.front())
    EXPECT_EQ(visible, name == "exit" || name == "deleteImage") << name;
  for (const char* n : {"addImage", "viewThumbnails", "deleteQueue"}) EXPECT_TRUE(commands.action(n).visible);
  EXPECT_FALSE(view.filling);
  EXPECT_EQ(list.rowCount(), 450);
  EXPECT_EQ(view.labels.back(), "Queue: q (450 Files)");
  // The tag text is four digits wide, so the last of 450 rows reads 0450.
  EXPECT_EQ(TagText(list.row(450).tag), "0450");
}

TEST_F(ListCommandsTest, ArrowKeysInTheListClearASelection) {
  makeQueue("abc");
  click({1, 2, 3});
  // An arrow key in the list drops the whole selection and turns delete off, as if no row had been
  // clicked.
  commands.keyPressedInList(ListKey::Down);
  EXPECT_TRUE(list.selectedRows().empty());
  EXPECT_FALSE(commands.action("deleteImage").enabled);
}

TEST_F(ListCommandsTest, KeyboardMapWorksOnTheImagesPageOnly) {
  makeQueue("ab");
  // Ctrl+R sets the order field to 2 and Ctrl+S sets it back to 1; each key that is taken returns
  // true.
  EXPECT_TRUE(commands.keyMap({ListKey::R, true, false}));
  EXPECT_EQ(queue::ReadHeaderRecord(env.queueFilePath)->order, 2);
  EXPECT_TRUE(commands.keyMap({ListKey::S, true, true}));  // Ctrl among the keys held
  EXPECT_EQ(queue::ReadHeaderRecord(env.queueFilePath)->order, 1);
  // Ctrl+D and Ctrl+W are taken but do nothing while their entries are off.
  EXPECT_TRUE(commands.keyMap({ListKey::D, true, false}));
  EXPECT_TRUE(commands.keyMap({ListKey::W, true, false}));
  EXPECT_TRUE(dialogs.asked.empty());
  // F1 with the second flag set opens the about dialog.
  EXPECT_TRUE(commands.keyMap({ListKey::F1, false, true}));
  EXPECT_EQ(dialogs.asked.back(), "about");
  // Without the flags R and F1 are not taken and return false.
  EXPECT_FALSE(commands.keyMap({ListKey::R, false, false}));
  EXPECT_FALSE(commands.keyMap({ListKey::F1, false, false}));

  // Off the images page even Ctrl+R is not taken, and the order written before stays 1.
  core.state().propertyPage = kExitPage;
  EXPECT_FALSE(commands.keyMap({ListKey::R, true, false}));
  EXPECT_EQ(queue::ReadHeaderRecord(env.queueFilePath)->order, 1);
}

TEST_F(ListCommandsTest, CompanionLockRefusesLockedCommands) {
  makeQueue("ab");
  // The companion window's caption is present and its setting names this queue, which turns the
  // lock on.
  windows.insert(kCompanionCaption);
  platform::WriteAppSetting(reg, "Halvoran", kCompanionSection, "QueueName", env.queueFilePath);
  click({2});
  commands.sequential();
  commands.arrowPressed(0);
  commands.keyMap({ListKey::Delete, false, false});
  // Sequential, the arrow press and Delete are each refused with one flash, three in all, and none
  // of them changes the file or starts the timer.
  EXPECT_EQ(configView.flashes, 3);
  EXPECT_NE(queue::ReadHeaderRecord(env.queueFilePath)->order, 1);
  EXPECT_FALSE(commands.timer3Running());
  EXPECT_EQ(fileLetters(), "AB");
  commands.saveQueueAsCommand();  // not locked: the chooser is asked
  EXPECT_EQ(chooser.requests.size(), 1u);
}

TEST_F(ListCommandsTest, DeletingTwoOfFiveAsksOnceAndKeepsTheRestInOrder) {
  makeQueue("abcde");
  click({2, 4});
  list.setFocusRow(4);
  // One scripted answer is enough because the question is asked once, for the focus row.
  dialogs.deletes = {queue::DeleteChoice::QueueAndDisk};
  const lumadex::testing::ScopedEnv trash("XDG_DATA_HOME", dir.file("data"));  // the trash of this test
  commands.keyMap({ListKey::Delete, false, false});
  ASSERT_EQ(dialogs.asked.size(), 1u);
  // The question names the file of the focus row, d, though two rows are selected.
  EXPECT_EQ(dialogs.asked[0], "delete " + dir.file("d.bmp"));
  EXPECT_EQ(fileLetters(), "ACE");
  EXPECT_EQ(rowLetters(), "ACE");
  // After the delete the three remaining rows carry the tags 1 to 3 again, in order.
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(list.row(r).tag, r);
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.bmp")));
  // The one answer removes both selected files from disk, not only the file it names.
  EXPECT_FALSE(std::filesystem::exists(dir.file("d.bmp")));
  EXPECT_FALSE(commands.action("deleteImage").enabled);
}

// The window's dialog writes the rules as it closes; scripted answers do
// not. Either way the file ends with the rules, and is written once.
TEST_F(ListCommandsTest, DefaultResizeRulesAreWrittenOnce) {
  makeQueue("a");
  // The choice starts from the queue's current header and changes the large method and threshold
  // width.
  DefaultResize chosen = DefaultResizeOf(state.header);
  chosen.largeMethod = 1;
  chosen.thresholdWidth = 640;
  auto modified = [&] { return std::filesystem::last_write_time(env.queueFilePath); };
  for (bool dialogWrites : {false, true}) {
    SCOPED_TRACE(dialogWrites ? "the dialog wrote" : "the dialog only answered");
    // The height differs between rounds, so the second round's choice differs from what the first
    // round stored.
    chosen.thresholdHeight = dialogWrites ? 480 : 400;
    dialogs.defaultResize = chosen;
    std::filesystem::file_time_type afterDialog{};
    dialogs.onDefaultResize = [&] {
      if (dialogWrites)
        queue::EditHeader(state, env.queueFilePath, [&](queue::QueueHeader& h, queue::RecordFile&) {
          ApplyDefaultResize(h, chosen);
          return true;
        });
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later write shows in the time
      afterDialog = modified();
    };
    commands.defaultResizeOptions();
    EXPECT_EQ(DefaultResizeOf(*queue::ReadHeaderRecord(env.queueFilePath)), chosen);
    // When the dialog wrote the header, the command writes nothing more, so the time stays as it
    // was after the dialog; when it only answered, the command writes the rules itself.
    EXPECT_EQ(modified() != afterDialog, !dialogWrites);
  }
}

TEST_F(ListCommandsTest, DeleteAsksOnlyWhenTheCurrentFileExists) {
  makeQueue("abc");
  // The focus row's file, b, is gone from disk, so no question is asked and both selected rows
  // leave the queue.
  std::filesystem::remove(dir.file("b.bmp"));
  click({2, 3});
  list.setFocusRow(2);
  commands.DeleteSelected();
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_EQ(fileLetters(), "A");
  EXPECT_TRUE(std::filesystem::exists(dir.file("c.bmp")));  // from the queue only

  makeQueue("x");
  click({2});
  // With row 2's file present the question is asked, and the scripted cancel keeps both rows.
  commands.DeleteSelected();  // answered with cancel
  EXPECT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(fileLetters(), "AX");
  commands.selectNone();
  // Delete with nothing selected asks nothing.
  commands.keyMap({ListKey::Delete, false, false});  // nothing selected
  EXPECT_EQ(dialogs.asked.size(), 1u);
}

TEST_F(ListCommandsTest, StartWithFirstFollowsTheOrder) {
  makeQueue("ab");
  commands.SetDisplayOrder(2);
  commands.toggleStartWithFirst();
  EXPECT_TRUE(commands.action("startWithFirst").checked);
  // Random turns the start-with-first entry off and unchecks it, yet the header keeps the flag
  // set, so sequential shows it checked again.
  commands.random();
  EXPECT_FALSE(commands.action("startWithFirst").enabled);
  EXPECT_FALSE(commands.action("startWithFirst").checked);
  EXPECT_TRUE(commands.action("random").checked);
  // Random also hides the order picture.
  EXPECT_FALSE(*view.orderPicture);
  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  EXPECT_EQ(h->order, 2);
  EXPECT_TRUE(isSet(h->startWithFirst));
  commands.sequential();
  EXPECT_TRUE(commands.action("startWithFirst").enabled);
  EXPECT_TRUE(commands.action("startWithFirst").checked);
  EXPECT_EQ(queue::ReadHeaderRecord(env.queueFilePath)->order, 1);
}

TEST_F(ListCommandsTest, StartWithFirstSetsThePositionBackToZero) {
  makeQueue("abc");
  commands.sequential();
  ASSERT_TRUE(queue::PatchHeaderPosition(env.queueFilePath, 2));
  // Position 2 is set in the file and in the state, so the test sees both go back to 0.
  state.currentPosition = 2;
  commands.toggleStartWithFirst();
  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  EXPECT_TRUE(isSet(h->startWithFirst));
  EXPECT_EQ(h->position, 0);
  EXPECT_EQ(state.currentPosition, 0);
}

TEST_F(ListCommandsTest, GammaEntryAsksOnlyToTurnOn) {
  makeQueue("a");
  dialogs.gammaAnswer = true;
  // Turning gamma on asks first; turning it off a second time does not ask, so the dialog list
  // holds only one gamma question.
  commands.correctScreenGamma();
  EXPECT_TRUE(isSet(queue::ReadHeaderRecord(env.queueFilePath)->gammaCorrect));
  EXPECT_TRUE(commands.action("correctGamma").checked);
  commands.correctScreenGamma();
  EXPECT_FALSE(isSet(queue::ReadHeaderRecord(env.queueFilePath)->gammaCorrect));
  EXPECT_FALSE(commands.action("correctGamma").checked);
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"gamma"});
}

// One typed origin answer, the number it must store in each selected entry, and the caption it
// must show.
struct OriginCase {
  const char* answer;
  Int16 stored;
  const char* caption;
};

class OriginAnswers : public ListWorld, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(OriginAnswers, StoreTheLimitedNumberInEverySelectedEntry) {
  const OriginCase& c = GetParam();
  makeQueue("abc");
  click({1, 3});
  dialogs.box.inputs = {std::string(c.answer)};
  // Index 0 is the X origin; the scripted input answers the prompt.
  commands.originCaptionClicked(0);
  ASSERT_EQ(view.originCaptions.size(), 1u);
  EXPECT_EQ(view.originCaptions[0], c.caption);
  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  // Rows 1 and 3 each get the stored value in their entries; row 2 is not checked.
  for (int p : {1, 3}) EXPECT_EQ(queue::ReadEntryRecord(env.queueFilePath, queue::SlotOf(*h, p))->originX, c.stored);
  EXPECT_EQ(dialogs.box.shown.back().title, env.programTitle);
}

// Answers are held within ±32000, so 40000 stores 32000; zero, an empty answer and text that is
// not a number all store 0 and show Center.
INSTANTIATE_TEST_SUITE_P(Answers, OriginAnswers,
                         ::testing::Values(OriginCase{"40000", 32000, "X: 32000"},
                                           OriginCase{"-40000", -32000, "X: -32000"},
                                           OriginCase{"-5", -5, "X: -5"}, OriginCase{"0", 0, "X: Center"},
                                           OriginCase{"", 0, "X: Center"}, OriginCase{"abc", 0, "X: Center"}));

TEST_F(ListCommandsTest, CancelledOriginPromptChangesNothing) {
  makeQueue("ab");
  click({1});
  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  // Y is set to 77 in the file first, so an unwanted write would show.
  queue::EditEntry(env.queueFilePath, queue::SlotOf(*h, 1), [](queue::QueueEntry& e) {
    e.originY = 77;
    return true;
  });
  // No input is scripted, so the prompt counts as cancelled: Y stays 77 and no caption is set.
  commands.originCaptionClicked(1);
  EXPECT_EQ(queue::ReadEntryRecord(env.queueFilePath, queue::SlotOf(*h, 1))->originY, 77);
  EXPECT_TRUE(view.originCaptions.empty());
  commands.selectNone();
  commands.originCaptionClicked(0);  // nothing selected: the default origin dialog
  EXPECT_EQ(dialogs.asked.back(), "default origin");
}

TEST_F(ListCommandsTest, ListDetailsRefillsWithoutSelection) {
  makeQueue("abc");
  click({1, 2});
  // Changing the list details refills the list, which drops the selection, and stores the choice
  // as the TruncateFileName setting, True or False.
  commands.fileNameOnly();
  EXPECT_EQ(list.row(2).text, "b.bmp");
  EXPECT_TRUE(list.selectedRows().empty());
  EXPECT_TRUE(commands.action("fileNameOnly").checked);
  EXPECT_FALSE(commands.action("fullPath").checked);
  EXPECT_EQ(settings::ReadOwnSetting(reg, env, "TruncateFileName", ""), "True");
  commands.fullPathAndFileName();
  EXPECT_EQ(list.row(2).text, dir.file("b.bmp"));
  EXPECT_EQ(settings::ReadOwnSetting(reg, env, "TruncateFileName", ""), "False");
  EXPECT_EQ(list.rowCount(), 3);
}

TEST_F(ListCommandsTest, TilingAndResizeWriteEverySelectedEntryAndItsIcon) {
  makeQueue("abc");
  click({1, 2});
  // Tiling goes to the selected rows 1 and 2 only; row 3 keeps its own value.
  commands.tilingChosen(true);
  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  auto entry = [&](int p) { return *queue::ReadEntryRecord(env.queueFilePath, queue::SlotOf(*h, p)); };
  EXPECT_TRUE(isSet(entry(1).tiled));
  EXPECT_TRUE(isSet(entry(2).tiled));
  EXPECT_FALSE(isSet(entry(3).tiled));
  // The resize choice reaches only the selected rows, while row 3 keeps method 3.
  dialogs.resize = ResizeChoice{1, 1, 320, 200};
  commands.resizeSelectedCommand();
  EXPECT_EQ(entry(2).resizeMethod, 1);
  EXPECT_EQ(entry(2).fixedWidth, 320);
  EXPECT_EQ(entry(3).resizeMethod, 3);
  // Each selected row's icon is rebuilt from its entry against the header's defaults.
  EXPECT_EQ(list.row(1).icon, imaging::FitStatus(imaging::FitEntryOf(entry(1)), imaging::FitDefaultsOf(*h)));
  // With nothing selected the choice is the queue's default for new entries.
  commands.selectNone();
  commands.tilingChosen(true);
  EXPECT_TRUE(isSet(queue::ReadHeaderRecord(env.queueFilePath)->defaultTiled));
}

TEST_F(ListCommandsTest, ThumbnailsNeedAFilledList) {
  // With no list built, thumbnails only show a message; once the queue is listed, the thumbnails
  // dialog opens and its state is marked open.
  commands.viewThumbnails();
  EXPECT_EQ(dialogs.box.messages().back(), "Click the Images tab first to build the queue list");
  makeQueue("a");
  commands.viewThumbnails();
  EXPECT_EQ(dialogs.asked.back(), "thumbnails");
  EXPECT_TRUE(core.state().thumbnailsOpen);
}

TEST_F(ListCommandsTest, DroppedFilesSkipUnknownExtensions) {
  makeQueue("a");
  for (const char* n : {"b.jpg", "notes.txt", "c.png"}) testing::WriteText(dir.file(n), "x");
  // The text file is passed over, yet a Loading line is still shown for it between the others.
  commands.AddDroppedFiles({dir.file("b.jpg"), dir.file("notes.txt"), dir.file("c.png")});
  EXPECT_EQ(fileLetters(), "ABC");
  EXPECT_EQ(rowLetters(), "ABC");
  // The message window opens empty, shows one line per dropped file and is then closed.
  EXPECT_EQ(dialogs.messageWindow,
            (std::vector<std::string>{"", "Loading b", "Loading notes", "Loading c", "<closed>"}));
}

TEST_F(ListCommandsTest, ClearQueueLeavesAnEmptyFileAndKeepsAShownBitmap) {
  for (bool shown : {false, true}) {
    makeQueue("ab");
    env.wallpaperBitmapPath = dir.file("wallpaper.bmp");
    testing::WriteText(env.wallpaperBitmapPath, "bm");
    // Whether the bitmap counts as shown depends only on what currentWallpaper returns in this
    // round.
    qctx.currentWallpaper = [&] { return shown ? env.wallpaperBitmapPath : std::string("/elsewhere.png"); };
    // The first clear is answered No and keeps both rows; the second, answered Yes, empties the
    // file and the list.
    dialogs.box.answers = {platform::Answer::No, platform::Answer::Yes};
    commands.ClearQueue();
    EXPECT_EQ(fileLetters(), "AB");
    commands.ClearQueue();
    EXPECT_EQ(queue::ReadHeaderRecord(env.queueFilePath)->count, 0);
    EXPECT_EQ(list.rowCount(), 0);
    // The wallpaper bitmap is removed only when it is not the one shown.
    EXPECT_EQ(std::filesystem::exists(env.wallpaperBitmapPath), shown) << shown;
  }
}

TEST_F(ListCommandsTest, DeleteQueueOnlyOnYes) {
  env.userDataDirectory = dir.file("data");
  std::filesystem::create_directories(env.userDataDirectory);
  makeQueue("a");
  const std::string path = env.queueFilePath;
  // Cancel and No both keep the file and open no chooser; only Yes deletes it and asks for a queue
  // to open.
  dialogs.box.answers = {platform::Answer::Cancel, platform::Answer::No, platform::Answer::Yes};
  commands.DeleteQueue();
  commands.DeleteQueue();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(chooser.requests.empty());
  commands.DeleteQueue();
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(chooser.requests.size(), 1u);
  EXPECT_EQ(chooser.requests[0].mode, queue::ChooserMode::OpenQueue);
  // The first question shows the full path of the queue to delete.
  EXPECT_EQ(dialogs.box.shown[0].text, "Deleting Queue:\n" + path);
}

TEST_F(ListCommandsTest, SaveAsCopiesAndMakesTheCopyCurrent) {
  makeQueue("ab");
  const std::string original = env.queueFilePath;
  chooser.answers = {dir.file("Q.QU2"), dir.file("holiday.qu2")};
  // The first answer is the queue's own name in other letter case, so nothing is copied and the
  // current path stays.
  commands.SaveQueueAs();  // its own name in other letters: nothing
  EXPECT_EQ(env.queueFilePath, original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("holiday.qu2")));
  commands.SaveQueueAs();
  EXPECT_EQ(env.queueFilePath, dir.file("holiday.qu2"));
  EXPECT_EQ(fileLetters(), "AB");
  // The copy becomes the current queue, is recorded among the saved names, and the label shows its
  // name and count.
  EXPECT_EQ(savedNames.back(), dir.file("holiday.qu2"));
  EXPECT_EQ(view.labels.back(), "Queue: holiday (2 Files)");
  EXPECT_EQ(list.rowCount(), 2);
}

TEST_F(ListCommandsTest, QueueFilePopupFollowsTheFolder) {
  const std::string other = dir.file("other/");
  std::filesystem::create_directories(other);
  // The popup offers the queue files beside the current queue.
  env.queueFilePath = other + "c.qu2";
  commands.ShowQueueFileMenu();
  // With no queue files in the folder, no popup is shown even though the current path points
  // there.
  EXPECT_TRUE(view.popups.empty());
  for (const char* n : {"c.qu2", "a.QU2", "b.qu2", "notes.txt"}) testing::WriteText(other + n, "x");
  commands.ShowQueueFileMenu();
  ASSERT_EQ(view.popups.size(), 1u);
  // Only files ending in qu2, in either letter case, are listed, in name order; the text file is
  // left out.
  EXPECT_EQ(view.popups[0], (std::vector<std::string>{"a.QU2", "b.qu2", "c.qu2"}));
  std::filesystem::remove(other + "a.QU2");
  std::filesystem::remove(other + "c.qu2");
  commands.ShowQueueFileMenu();
  EXPECT_EQ(view.popups.back(), std::vector<std::string>{"b.qu2"});
  // The entries kept for choosing match the one file still shown.
  EXPECT_EQ(commands.queueFileEntries().size(), 1u);
}

TEST_F(ListCommandsTest, SwitchQueueOpensAndListsTheOtherFile) {
  makeQueue("ab");
  const std::string first = env.queueFilePath;
  // A second queue file with one entry, x, is built and then the first queue is opened again, so
  // the list shows A and B.
  env.queueFilePath = dir.file("second.qu2");
  queue::InitQueueHeader(state.header);
  queue::WriteHeaderRetry(state, env.queueFilePath, state.header);
  add("x.bmp");
  env.queueFilePath = first;
  queue::OpenCurrentQueue(qctx);
  refill();
  // The queue file list is pointed at the test folder, where q.qu2 and second.qu2 lie.
  commands.pointQueueFileList(dir.path() + "/");
  commands.ShowQueueFileMenu();
  ASSERT_EQ(commands.queueFileEntries(), (std::vector<std::string>{"q.qu2", "second.qu2"}));
  commands.SwitchQueue(0);  // the current queue: nothing
  EXPECT_EQ(rowLetters(), "AB");
  EXPECT_TRUE(savedNames.empty());
  click({1});
  // Switching opens the other file, lists its row, records its name and leaves nothing selected.
  commands.SwitchQueue(1);
  EXPECT_EQ(env.queueFilePath, dir.file("second.qu2"));
  EXPECT_EQ(rowLetters(), "X");
  EXPECT_EQ(savedNames.back(), dir.file("second.qu2"));
  EXPECT_FALSE(commands.action("deleteImage").enabled);
  // The loading flag is down again once the switch ends.
  EXPECT_FALSE(env.loading);
}

TEST_F(ListCommandsTest, AddImageCommandAddsTheChosenFilesWithTheirTiling) {
  makeQueue("a");
  for (const char* n : {"b.bmp", "c.txt", "d.gif"}) testing::WriteText(dir.file(n), "x");
  // The first answer is a cancelled chooser; the second gives a full path and then names joined by
  // tabs, with tiling on.
  dialogs.additions = {std::nullopt, AddImageChoice{dir.file("b.bmp") + "\tc.txt\td.gif", true}};
  // The chooser's type list and "Auto Preview" do nothing while the flag is up.
  std::vector<bool> loadingWhileOpen;
  dialogs.onAdd = [&] { loadingWhileOpen.push_back(env.loading); };
  commands.AddImageCommand();
  EXPECT_FALSE(env.loading);
  commands.AddImageCommand();
  // The text file is skipped, so only b and d join the queue after a.
  EXPECT_EQ(fileLetters(), "ABD");
  EXPECT_EQ(rowLetters(), "ABD");
  // The flag reads false both times the chooser opens, cancelled or not, and stays false
  // afterwards.
  EXPECT_EQ(loadingWhileOpen, (std::vector<bool>{false, false}));
  EXPECT_FALSE(env.loading);
  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  // The tiling choice is stored in the new entry for d at position 3.
  EXPECT_TRUE(isSet(queue::ReadEntryRecord(env.queueFilePath, queue::SlotOf(*h, 3))->tiled));
}

}  // namespace
}  // namespace lumadex::config::test
