// SPDX-License-Identifier: GPL-3.0-or-later
// The queue list in the real window on the offscreen platform: a fill of
// 6000 rows, a click and the Delete key, the arrow keys, a key that is both
// a menu shortcut and a key of the map, and files dropped on the window.
#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "big_queue.h"
#include "config/ui/config_window.h"
#include "list_fixture.h"
#include "queue/record_io.h"
#include "support/temp_dir.h"

namespace lumadex::config::ui {
namespace {

// The one QApplication for every test here, created on first call and never deleted; argc and argv
// are static because QApplication keeps references to them for its whole life.
QApplication& App() {
  static int argc = 1;
  static char name[] = "queue_list_widget_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

class QueueListWidgetTest : public ::testing::Test {
 protected:
  // Both directories point at the temporary folder, so the window reads and writes settings files
  // only there; the queue file is big.qu2 in that folder, and the screen is given as 640x480.
  void SetUp() override {
    App();
    env.windowsDirectory = dir.path();
    env.userDataDirectory = dir.path();
    env.queueFilePath = dir.file("big.qu2");
    env.runMode = RunMode::Configure;
    env.screenWidthPx = 640;
    env.screenHeightPx = 480;
  }
  // Builds the queue file on disk before the window opens: each file gets the one-byte text "x",
  // and its split path is placed in st.pathParts before AddImage is called for it. A failing
  // ASSERT here ends only this helper, not the calling test.
  void makeFiles(const std::vector<std::string>& names) {
    queue::QueueState st;
    platform::SilentDialogs silent;
    queue::QueueContext ctx{env, st, silent, nullptr, {}, nullptr, {}, {}};
    ASSERT_TRUE(queue::OpenCurrentQueue(ctx));
    for (const auto& n : names) {
      lumadex::testing::WriteText(dir.file(n), "x");
      st.pathParts = {};
      queue::SplitPath(dir.file(n), st.pathParts);
      ASSERT_EQ(queue::AddImage(ctx), queue::kAdded);
    }
  }
  // With `windowDialogs` the window opens its own dialogs, not the scripted ones.
  void open(bool windowDialogs = false) {
    // The window works on the fixture's own env, values, queue state, dialogs and registry, so a
    // test can inspect them, or the queue file, directly after acting on the window.
    ConfigWindowServices s{env, values, queue, work, tries, reg, dialogs.box, "",
                           [](const std::string&) { return false; }, {}, {}, {}, nullptr};
    if (!windowDialogs) s.commandDialogs = &dialogs;
    s.chooser = &chooser;
    window = std::make_unique<ConfigWindow>(std::move(s));
    // The list is filled while events are processed, so after the window is exposed the helper
    // polls queue.listFilled for up to 20 s rather than reading it once.
    window->load();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(queue.listFilled, 20000);
  }
  // Returns selected rows as sorted 1-based numbers, matching clickRow and queue positions; for
  // example, model rows 0 and 2 give {1, 3}.
  std::vector<int> selectedRows() {
    std::vector<int> out;
    for (const QModelIndex& i : window->queueList()->selectionModel()->selectedRows()) out.push_back(i.row() + 1);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Takes a 1-based row and clicks the centre of that row's rectangle on the viewport, where an
  // item view receives its mouse events; Ctrl in mods adds the row to the selection.
  void clickRow(int r, Qt::KeyboardModifiers mods = {}) {
    QueueListWidget* list = window->queueList();
    const QRect rect = list->visualRect(list->model()->index(r - 1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, rect.center());
  }
  // Reads the order from the queue file, not from the model: the header gives the count, and each
  // position from 1 to count is mapped to its slot by SlotOf, with trailing blanks trimmed. A file
  // with no header gives an empty list.
  std::vector<std::string> filePaths() {
    std::vector<std::string> out;
    auto h = queue::ReadHeaderRecord(env.queueFilePath);
    for (int p = 1; h && p <= h->count; ++p)
      out.push_back(trimBlanks(queue::ReadEntryRecord(env.queueFilePath, queue::SlotOf(*h, p))->path));
    return out;
  }

  lumadex::testing::TempDir dir;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  Environment env;
  settings::SettingsValues values;
  queue::QueueState queue;
  imaging::ImageWorkFlags work;
  CloseTries tries;
  test::ScriptedCommandDialogs dialogs;
  queue::ScriptedQueueFileChooser chooser;
  std::unique_ptr<ConfigWindow> window;
};

// The last row shows the full path of p6000.bmp, and the tag role holds the position as four
// digits, so row index 41 (position 42) reads "0042".
TEST_F(QueueListWidgetTest, SixThousandRowsFillTheList) {
  ASSERT_TRUE(test::WriteBigQueue(env.queueFilePath, 6000, dir.path()));
  open();
  QAbstractItemModel* m = window->queueList()->model();
  ASSERT_EQ(m->rowCount(), 6000);
  EXPECT_EQ(m->data(m->index(5999, 0)).toString().toStdString(), dir.file("p6000.bmp"));
  EXPECT_EQ(m->data(m->index(41, 0), QueueListModel::kTagRole).toString(), "0042");
  EXPECT_FALSE(m->data(m->index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "File Name");
  EXPECT_TRUE(window->queueList()->isEnabled());
  EXPECT_TRUE(window->action("addImage")->isVisible());
  EXPECT_EQ(window->findChild<QLabel*>("queueLabel")->text(), "Queue: big (6000 Files)");
}

// Only one scripted answer (QueueOnly) is given, so the Delete key must ask exactly once and name
// b.bmp. Afterwards b.bmp is gone from both the file and the model, and with no row selected the
// delete action is disabled.
TEST_F(QueueListWidgetTest, ClickAndDeleteKeyRemoveTheRowWithOneAnswer) {
  makeFiles({"a.bmp", "b.bmp", "c.bmp"});
  open();
  clickRow(2);
  EXPECT_TRUE(window->action("deleteImage")->isEnabled());
  EXPECT_TRUE(window->findChild<QLabel*>("moveUp")->isVisible());
  dialogs.deletes = {queue::DeleteChoice::QueueOnly};
  QTest::keyClick(window->queueList(), Qt::Key_Delete);
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"delete " + dir.file("b.bmp")});
  EXPECT_EQ(filePaths(), (std::vector<std::string>{dir.file("a.bmp"), dir.file("c.bmp")}));
  EXPECT_EQ(window->queueList()->model()->rowCount(), 2);
  EXPECT_FALSE(window->action("deleteImage")->isEnabled());
}

// The move arrows answer any mouse button, the right one too.
TEST_F(QueueListWidgetTest, TheRightButtonOnTheUpArrowMovesTheRow) {
  makeFiles({"a.bmp", "b.bmp", "c.bmp"});
  open();
  clickRow(3);
  auto* up = window->findChild<QLabel*>("moveUp");
  ASSERT_TRUE(up->isVisible());
  QTest::mousePress(up, Qt::RightButton, {}, up->rect().center());
  // The row moves on the press itself; the check polls for up to 2 s before the release is sent,
  // and afterwards the selection has followed c.bmp up to row 2.
  QTRY_COMPARE_WITH_TIMEOUT(filePaths()[1], dir.file("c.bmp"), 2000);
  QTest::mouseRelease(up, Qt::RightButton, {}, up->rect().center());
  EXPECT_EQ(selectedRows(), std::vector<int>{2});
}

// Three rows are selected with Ctrl-clicks; each arrow key must collapse the selection to a single
// row.
TEST_F(QueueListWidgetTest, ArrowKeysLeaveOneRowSelected) {
  makeFiles({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
  open();
  clickRow(1);
  clickRow(2, Qt::ControlModifier);
  clickRow(3, Qt::ControlModifier);
  ASSERT_EQ(selectedRows(), (std::vector<int>{1, 2, 3}));
  QTest::keyClick(window->queueList(), Qt::Key_Down);
  EXPECT_EQ(selectedRows().size(), 1u);
  QTest::keyClick(window->queueList(), Qt::Key_Up);
  EXPECT_EQ(selectedRows().size(), 1u);
}

// Ctrl+A must reach the add command once, leaving exactly one "add" in dialogs.asked. Ctrl+R
// writes order 2 to the header and Ctrl+S writes order 1, and the menu check marks follow.
TEST_F(QueueListWidgetTest, AKeyOfBothTheMenuAndTheMapRunsOnce) {
  makeFiles({"a.bmp"});
  open();
  window->queueList()->setFocus();
  QTest::keyClick(window->queueList(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"add"});
  QTest::keyClick(window->queueList(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(queue::ReadHeaderRecord(env.queueFilePath)->order, 2);
  EXPECT_TRUE(window->action("random")->isChecked());
  EXPECT_FALSE(window->action("startWithFirst")->isEnabled());
  QTest::keyClick(window->queueList(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(queue::ReadHeaderRecord(env.queueFilePath)->order, 1);
  EXPECT_TRUE(window->action("sequential")->isChecked());
}

// The dropped list mixes images and a text file; only b.jpg and c.png are appended, in drop order,
// after the existing a.bmp. The drag-enter must be accepted before the drop is sent.
TEST_F(QueueListWidgetTest, DroppedFilesAddTheImagesOnly) {
  makeFiles({"a.bmp"});
  open();
  QList<QUrl> urls;
  for (const char* n : {"b.jpg", "notes.txt", "c.png"}) {
    lumadex::testing::WriteText(dir.file(n), "x");
    urls << QUrl::fromLocalFile(QString::fromStdString(dir.file(n)));
  }
  QMimeData data;
  data.setUrls(urls);
  const QPointF at(window->width() / 2, window->height() / 2);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  EXPECT_EQ(filePaths(), (std::vector<std::string>{dir.file("a.bmp"), dir.file("b.jpg"), dir.file("c.png")}));
  EXPECT_EQ(window->queueList()->model()->rowCount(), 3);
}

TEST_F(QueueListWidgetTest, WhileTheBrowserIsOpenThisWindowHandsOverToIt) {
  makeFiles({"a.bmp", "b.bmp"});
  // The window uses its own dialogs here. Triggering viewThumbnails shows a visible top-level
  // widget named "ThumNail" and hides this window until that widget is closed.
  open(true);
  window->action("viewThumbnails")->trigger();
  QWidget* browser = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "ThumNail" && w->isVisible()) browser = w;
  ASSERT_NE(browser, nullptr);
  EXPECT_FALSE(window->isVisible());
  // Brought forward while the browser is open, the window hides again and
  // the browser comes back at its normal size.
  browser->showMinimized();
  window->show();
  window->activateWindow();
  // Each hand-over waits up to 5 s, because the window hides itself again only after its events
  // are processed.
  QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_FALSE(browser->isMinimized());
  browser->close();
  QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 5000);
}

}  // namespace
}  // namespace lumadex::config::ui
