// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration window's rules with a recording view: the page it
// opens on, painting and page switching, the companion lock and closing.
#include <gtest/gtest.h>

#include <set>

#include "config/window_core.h"

namespace lumadex::config {
namespace {

struct RecordingView : ConfigView {
  std::vector<std::string> calls;
  std::vector<Int16> strips;
  int firstPaints = 0, fills = 0, clears = 0, flashes = 0, closeTimers = 0;
  std::optional<bool> lockShown;
  void showPage(Int16 p) override { calls.push_back("page " + std::to_string(p)); }
  void showCompanionState(bool holds) override { lockShown = holds; }
  void flashCompanionNote() override { ++flashes; }
  void refreshPropertiesPanel() override { calls.push_back("properties"); }
  void drawTabStrip(Int16 s) override { strips.push_back(s); }
  void firstPaint() override { ++firstPaints; }
  void fillQueueList() override { ++fills; }
  void clearSelection() override { ++clears; }
  void startCloseTimer() override { ++closeTimers; }
  void closeCompanions() override { calls.push_back("companions closed"); }
};

class WindowCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { env.queueFilePath = "/home/ann/Pictures/Holiday.qu2"; }
  void put(const char* section, const char* name, const std::string& text) {
    platform::WriteAppSetting(reg, "Halvoran", section, name, text);
  }
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  Environment env;
  settings::SettingsValues values;
  queue::QueueState queue;
  imaging::ImageWorkFlags work;
  CloseTries tries;
  std::set<std::string> windows;
  ConfigContext ctx{reg, env, values, queue, work, tries,
                    [this](const std::string& t) { return windows.count(t) > 0; }, ""};
  RecordingView view;
  ConfigWindowCore core{ctx, view};
};

TEST_F(WindowCoreTest, StoredPageOutsideTheTabsOpensEntry) {
  const std::pair<const char*, Int16> rows[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"7", 1},
                                                {"-1", 1}, {"4", 1}, {"99999", 1}, {"abc", 0}};
  for (auto [text, page] : rows) {
    put("Lumadex32", "SCPropertyPage", text);
    core.loadPropertyPage();
    EXPECT_EQ(core.state().propertyPage, page) << text;
  }
  user.tree.keys.clear();
  core.loadPropertyPage();
  EXPECT_EQ(core.state().propertyPage, 0);  // absent: "Images"
}

TEST_F(WindowCoreTest, PaintDoesNothingWhileLoadingAndDrawsOncePerPage) {
  core.state().propertyPage = kExitPage;
  env.loading = true;
  core.paint();
  EXPECT_TRUE(view.strips.empty());
  env.loading = false;
  core.paint();
  core.paint();
  EXPECT_EQ(view.strips, std::vector<Int16>{kExitPage});
  EXPECT_EQ(view.firstPaints, 1);
  EXPECT_EQ(view.calls.front(), "page 2");
  // Opening on another page leaves the queue list empty.
  EXPECT_EQ(view.fills, 0);
  EXPECT_EQ(core.state().paintCount, 1);
}

TEST_F(WindowCoreTest, ClickingTheShownTabChangesNothing) {
  core.state().propertyPage = kEffectsPage;
  core.paint();
  core.state().selectionKind = kOneSelected;
  core.tabClicked(kEffectsPage);
  EXPECT_EQ(view.clears, 0);
  EXPECT_EQ(view.strips.size(), 1u);
  EXPECT_EQ(core.state().selectionKind, kOneSelected);
}

TEST_F(WindowCoreTest, SwitchingPagesRedrawsClearsAndFillsTheListOnlyOnImages) {
  core.state().propertyPage = kEntryPage;
  core.paint();
  core.tabClicked(kImagesPage);
  EXPECT_EQ(view.clears, 1);
  EXPECT_EQ(view.strips, (std::vector<Int16>{kEntryPage, kImagesPage}));
  EXPECT_EQ(view.fills, 1);
  EXPECT_EQ(view.firstPaints, 1);
  queue.listFilled = true;
  core.tabClicked(kExitPage);
  core.tabClicked(kImagesPage);
  EXPECT_EQ(view.fills, 1);  // filled once
  EXPECT_EQ(core.state().selectionKind, kNothingSelected);
  core.tabClicked(9);  // no such tab
  EXPECT_EQ(core.state().propertyPage, kImagesPage);
}

TEST_F(WindowCoreTest, CompanionLockHoldsForTheSameQueueInAnyLetterCase) {
  struct Row {
    bool window;
    std::string theirQueue;
    bool holds;
  };
  const Row rows[] = {
      {true, "/HOME/ANN/PICTURES/HOLIDAY.QU2", true},
      {true, "/home/ann/Pictures/Holiday.qu2", true},
      {true, "/home/ann/Pictures/Other.qu2", false},
      {true, "", false},
      {false, "/home/ann/Pictures/Holiday.qu2", false},
  };
  for (const Row& r : rows) {
    windows.clear();
    if (r.window) windows.insert(kCompanionCaption);
    put("Ostrel32", "QueueName", r.theirQueue);
    view.flashes = 0;
    core.companionTick();
    EXPECT_EQ(view.lockShown, r.holds) << r.theirQueue;
    EXPECT_EQ(core.companionRefuses(), r.holds);
    EXPECT_EQ(view.flashes, r.holds ? 1 : 0);
  }
  // A window whose caption only contains the companion's is not it.
  windows = {"Ostrel32 Wallpaper Manager - Holiday"};
  put("Ostrel32", "QueueName", env.queueFilePath);
  EXPECT_FALSE(core.companionHolds());
}

TEST_F(WindowCoreTest, CloseIsRefusedWhileTheListFills) {
  queue.listFilling = true;
  EXPECT_FALSE(core.closeRequested());
  EXPECT_EQ(view.closeTimers, 0);
  EXPECT_EQ(tries.count, 0);
  queue.listFilling = false;
  EXPECT_TRUE(core.closeRequested());
}

TEST_F(WindowCoreTest, ImageWorkPutsTheCloseOffUntilThe25thRequestOverTheProcess) {
  work.callbackDepth = 1;
  // Another window of the process already put a close off 20 times.
  tries.count = 20;
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(core.closeRequested()) << i;
    EXPECT_TRUE(work.stopRequested);
  }
  EXPECT_EQ(view.closeTimers, 4);
  EXPECT_TRUE(core.closeRequested());  // the 25th
  EXPECT_EQ(tries.count, 25);
}

TEST_F(WindowCoreTest, CloseGoesOnOnceTheWorkEnds) {
  work.callbackDepth = 2;
  EXPECT_FALSE(core.closeRequested());
  work.callbackDepth = 0;
  EXPECT_FALSE(core.closeRequested(/*changeUnderway=*/true));
  EXPECT_TRUE(core.closeRequested());
  EXPECT_EQ(tries.count, 2);
}

TEST_F(WindowCoreTest, TearDownKeepsThePageAndAbortsImageWork) {
  core.state().propertyPage = kEffectsPage;
  core.tearDown();
  EXPECT_EQ(platform::ReadAppSetting(reg, "Halvoran", "Lumadex32", "SCPropertyPage", ""), "3");
  EXPECT_TRUE(work.preparationAborted);
  EXPECT_EQ(view.calls.back(), "companions closed");
}

}  // namespace
}  // namespace lumadex::config
