// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/thumbnail_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumadex::config {
namespace {

// A grid in memory: each cell holds the list item it shows (0 hidden), and
// every load and move is recorded.
class GridView : public BrowserView {
 public:
  int entries = 0;
  int cells[kBrowserCells + 1] = {};
  std::vector<int> loadedItems;
  int moves = 0;
  bool scrollShown = false;
  int scrollMax = -1, scrollValue = -1;
  bool wasClosed = false;
  std::string caption;
  std::vector<std::string> messages;
  queue::DeleteChoice answer = queue::DeleteChoice::QueueOnly;
  std::function<void()> onPoll;
  std::function<void(int)> onLoad;
  bool locked = false;
  bool editing = false;
  int flashes = 0;

  int count() const override { return entries; }
  void hideCell(int c) override { cells[c] = 0; }
  void moveCell(int from, int to) override {
    cells[to] = cells[from];
    ++moves;
  }
  void loadCell(int c, int item) override {
    cells[c] = item;
    loadedItems.push_back(item);
    if (onLoad) onLoad(item);
  }
  void showLoading(bool) override {}
  void pollEvents() override {
    if (onPoll) onPoll();
  }
  void showScrollBar(bool shown, int maximum, int value) override {
    scrollShown = shown;
    scrollMax = maximum;
    scrollValue = value;
  }
  void showSelection(int) override {}
  void setCaption(const std::string& c) override { caption = c; }
  void closed() override { wasClosed = true; }
  bool companionLocked() override { return locked; }
  void enableEditCommands(bool enabled) override { editing = enabled; }
  void flashCompanionNote() override { ++flashes; }
  void message(const std::string& t) override { messages.push_back(t); }
  queue::DeleteChoice askDelete() override { return answer; }
  void deleteItem(int, queue::DeleteChoice) override { --entries; }
  std::string chooseImage() override { return "/pictures/new.png"; }
  bool addImage(const std::string&) override {
    ++entries;
    return true;
  }
  std::string captionOfItem(int item) override { return "item " + std::to_string(item); }
};

TEST(ThumbnailBrowser, TwentyEntriesHaveNoScrollBarAndTheTwentyFirstShowsItWithMaximumFour) {
  GridView v;
  v.entries = 20;
  ThumbnailBrowser b(v);
  b.open(0);
  EXPECT_FALSE(v.scrollShown);
  b.refresh();
  EXPECT_EQ(v.loadedItems.size(), 20u);
  b.addImage();
  EXPECT_TRUE(v.scrollShown);
  EXPECT_EQ(v.scrollMax, 4);
}

TEST(ThumbnailBrowser, LastViewOfTwentyThreeShowsThemInTheFirstThreeCells) {
  GridView v;
  v.entries = 23;
  ThumbnailBrowser b(v);
  b.open(20);
  EXPECT_EQ(b.topRow(), 4);
  b.refresh();
  EXPECT_EQ(v.cells[1], 21);
  EXPECT_EQ(v.cells[3], 23);
  for (int c = 4; c <= kBrowserCells; ++c) EXPECT_EQ(v.cells[c], 0) << c;
}

TEST(ThumbnailBrowser, ScrollingOneRowDownMovesFifteenCellsAndLoadsFive) {
  GridView v;
  v.entries = 100;
  ThumbnailBrowser b(v);
  b.open(0);
  b.refresh();
  v.loadedItems.clear();
  ASSERT_TRUE(b.scrolled(1));
  b.refresh();
  EXPECT_EQ(v.moves, 15);
  EXPECT_EQ(v.loadedItems, (std::vector<int>{21, 22, 23, 24, 25}));
  for (int c = 1; c <= kBrowserCells; ++c) EXPECT_EQ(v.cells[c], 5 + c) << c;
  // And back up by two rows: ten move, ten load.
  v.loadedItems.clear();
  v.moves = 0;
  b.scrolled(0);
  b.refresh();
  EXPECT_EQ(v.moves, 15);
  EXPECT_EQ(v.loadedItems, (std::vector<int>{1, 2, 3, 4, 5}));
  for (int c = 1; c <= kBrowserCells; ++c) EXPECT_EQ(v.cells[c], c) << c;
}

TEST(ThumbnailBrowser, ScrollingFiveRowsReloadsAllTwenty) {
  GridView v;
  v.entries = 100;
  ThumbnailBrowser b(v);
  b.open(0);
  b.refresh();
  v.loadedItems.clear();
  b.scrolled(5);
  b.refresh();
  EXPECT_EQ(v.moves, 0);
  EXPECT_EQ(v.loadedItems.size(), 20u);
  EXPECT_EQ(v.cells[1], 26);
}

TEST(ThumbnailBrowser, DeletingTheTwentyFirstOfTwentyOneHidesTheScrollBar) {
  GridView v;
  v.entries = 21;
  ThumbnailBrowser b(v);
  b.open(20);
  b.refresh();
  ASSERT_TRUE(v.scrollShown);
  b.pressCell(1);
  EXPECT_EQ(v.caption, "item 21");
  b.deleteImage();
  EXPECT_FALSE(v.scrollShown);
  EXPECT_EQ(b.topRow(), 0);
  EXPECT_EQ(v.cells[20], 20);
}

TEST(ThumbnailBrowser, DeleteWithoutSelectionAsksForOne) {
  GridView v;
  v.entries = 5;
  ThumbnailBrowser b(v);
  b.open(0);
  b.refresh();
  b.deleteImage();
  EXPECT_EQ(v.messages, std::vector<std::string>{kSelectImageFirst});
  EXPECT_EQ(v.entries, 5);
}

TEST(ThumbnailBrowser, TheCompanionsLockTurnsAddAndDeleteOffAndTheyRefuse) {
  GridView v;
  v.entries = 5;
  v.locked = true;
  ThumbnailBrowser b(v);
  b.open(0);
  EXPECT_FALSE(v.editing);
  b.refresh();
  b.pressCell(2);
  b.deleteImage();  // a shortcut that reached the command anyway
  b.addImage();
  EXPECT_EQ(v.entries, 5);
  EXPECT_EQ(v.flashes, 2);

  v.locked = false;
  b.close();
  b.open(0);
  EXPECT_TRUE(v.editing);
}

TEST(ThumbnailBrowser, AClickWhileLoadingDoesNothing) {
  GridView v;
  v.entries = 30;
  ThumbnailBrowser b(v);
  b.open(0);
  v.onLoad = [&](int item) {
    if (item == 3) b.pressCell(1);
  };
  b.refresh();
  EXPECT_EQ(b.selectedCell(), 0);
  EXPECT_TRUE(v.caption.empty());
}

TEST(ThumbnailBrowser, EscWhileLoadingStopsTheLoadAndCloses) {
  GridView v;
  v.entries = 30;
  ThumbnailBrowser b(v);
  b.open(0);
  v.onPoll = [&] {
    if (v.loadedItems.size() == 4) b.cancelKey();
  };
  b.refresh();
  EXPECT_EQ(v.loadedItems.size(), 4u);
  EXPECT_TRUE(v.wasClosed);
  EXPECT_FALSE(b.isOpen());
  EXPECT_FALSE(b.loading());
}

}  // namespace
}  // namespace lumadex::config
