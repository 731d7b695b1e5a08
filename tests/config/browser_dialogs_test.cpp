// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail browser, the sound, delete and gamma dialogs and the small
// windows on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QGroupBox>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "common/text.h"
#include "config/queue_list.h"
#include "config/ui/chooser_dialog.h"
#include "config/ui/resize_dialogs.h"
#include "config/ui/small_dialogs.h"
#include "config/ui/sound_form.h"
#include "config/ui/thumbnail_window.h"
#include "imaging/store.h"
#include "platform/recording_sound_player.h"
#include "queue/context.h"
#include "queue/follow_store.h"
#include "queue/editing.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"
#include "queue/record_io.h"
#include "support/temp_dir.h"

#include "config/dialog_fixture.h"

namespace lumadex::config::ui {
namespace {

using fixture::App;
using fixture::Child;
using fixture::Solid;
using fixture::Text;
using fixture::WriteBmp;
using fixture::WriteBytes;

// The tests use the fixture's values, reg, env, boxes, dir and queue, and pass services() to each
// dialog so that what it stores can be checked there.
class BrowserDialogs : public fixture::DialogFixture {};


// "<unset>" is returned for a setting never written, so a test can tell a cancelled dialog from
// one that stored an empty string.
std::string Setting(const platform::Registry& reg, const char* name) {
  return platform::ReadAppSetting(reg, "Halvoran", "Lumadex32", name, "<unset>");
}

// The second argument picks the plural. true gives "Delete Image Files" with the "Multiple files
// selected" label shown, false the singular title with the label hidden. Esc answers Cancel and
// Command1 answers QueueOnly.
TEST_F(BrowserDialogs, DeleteFormTextsAndAnswers) {
  DeleteForm several(nullptr, true);
  EXPECT_EQ(Child<QGroupBox>(&several, "Frame1")->title().toStdString(), "Delete Image Files");
  EXPECT_EQ(Text(&several, "Label1"), "Multiple files selected");
  EXPECT_FALSE(Child<QLabel>(&several, "Label1")->isHidden());
  DeleteForm one(nullptr, false);
  EXPECT_EQ(Child<QGroupBox>(&one, "Frame1")->title().toStdString(), "Delete Image File");
  EXPECT_TRUE(Child<QLabel>(&one, "Label1")->isHidden());
  one.show();
  QTest::keyClick(&one, Qt::Key_Escape);
  EXPECT_EQ(one.choice(), queue::DeleteChoice::Cancel);
  DeleteForm ok(nullptr, false);
  ok.show();
  Child<QPushButton>(&ok, "Command1")->click();
  EXPECT_EQ(ok.choice(), queue::DeleteChoice::QueueOnly);
}

// env.installPath is not pointed at the support folder, so the picture is not found. One
// kGammaFileMissing message is shown, and a white square is displayed instead. The slider holds
// the correction times 100: 1.0 is 100 and shows "1.00", and 1 shows "0.01".
TEST_F(BrowserDialogs, GammaWithoutItsPictureShowsAWhiteSquareAndStoresTheSliderValue) {
  values.gammaCorrection = 1.0f;
  GammaCorr g(nullptr, services());
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0], kGammaFileMissing);
  EXPECT_EQ(g.slider()->value(), 100);
  EXPECT_EQ(g.text()->text().toStdString(), "1.00");
  EXPECT_EQ(g.shown().pixel(10, 10), qRgb(255, 255, 255));
  g.slider()->setValue(1);
  EXPECT_EQ(g.text()->text().toStdString(), "0.01");
  // Accepting writes the value both to values and to the GammaCorrection setting.
  g.accept();
  EXPECT_FLOAT_EQ(values.gammaCorrection, 0.01f);
  EXPECT_EQ(Setting(reg, "GammaCorrection"), "0.01");
}

// Moving the slider alone changes only the display: Esc leaves values at 0.5, and the setting is
// never written.
TEST_F(BrowserDialogs, GammaCancelKeepsTheValueAfterTheSliderMoved) {
  values.gammaCorrection = 0.5f;
  GammaCorr g(nullptr, services());
  g.slider()->setValue(150);
  EXPECT_EQ(g.text()->text().toStdString(), "1.50");
  g.slider()->setValue(50);
  // White stays white whatever the correction; the copy is remade each time.
  EXPECT_EQ(g.shown().pixel(0, 0), qRgb(255, 255, 255));
  QTest::keyClick(&g, Qt::Key_Escape);
  EXPECT_FLOAT_EQ(values.gammaCorrection, 0.5f);
  EXPECT_EQ(Setting(reg, "GammaCorrection"), "<unset>");
}

// The build's support folder holds the gamma picture, so no message is expected, and at 1.00 the
// shown image equals the picture as loaded.
TEST_F(BrowserDialogs, GammaCorrectsTheInstalledPictureAsLoaded) {
  env.installPath = LUMADEX_BUILD_SUPPORT_DIR;
  values.gammaCorrection = 1.0f;
  GammaCorr g(nullptr, services());
  EXPECT_TRUE(boxes.messages().empty());
  ASSERT_GT(g.loaded().width, 0);
  const QImage asLoaded = ToQImage(g.loaded());
  EXPECT_EQ(g.shown(), asLoaded);
  // On an ordinary (sRGB) display the centre grey gives the light of the
  // black-and-white pattern around it when nothing is corrected.
  auto light = [](QRgb c) {
    const double v = qGray(c) / 255.0;
    // The sRGB decoding curve turns a grey level from 0 to 255 into linear light.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const int w = asLoaded.width(), h = asLoaded.height();
  double pattern = 0;
  // The first four pixels of the top row are averaged as the light of the black-and-white pattern.
  for (int x = 0; x < 4; ++x) pattern += light(asLoaded.pixel(x, 0)) / 4;
  EXPECT_NEAR(light(asLoaded.pixel(w / 2, h / 2)), pattern, 0.01);
  g.slider()->setValue(50);
  const QImage lighter = g.shown();
  EXPECT_NE(lighter, asLoaded);
  g.slider()->setValue(100);
  // Going 100 to 50 to 100 gives back the loaded image exactly, so each slider move corrects a
  // fresh copy of the loaded picture.
  EXPECT_EQ(g.shown(), asLoaded);  // corrected from the picture as loaded, never twice
}

// Command1 is OK and Command2 is Cancel. The inner block destroys the first dialog before its
// stored values are checked.
TEST_F(BrowserDialogs, OriginDialogLimitsAndStores) {
  values.defaultOriginX = 5;
  values.defaultOriginY = 0;
  {
    OriginDialog d(nullptr, services());
    EXPECT_EQ(d.left()->text().toStdString(), "5");
    d.left()->setText("40000");
    d.top()->setText("-7");
    Child<QPushButton>(&d, "Command1")->click();
    // Left is limited on OK: 40000 becomes 32000 in the box as well as in values.
    EXPECT_EQ(d.left()->text().toStdString(), "32000");
  }
  EXPECT_EQ(values.defaultOriginX, 32000);
  EXPECT_EQ(values.defaultOriginY, -7);
  EXPECT_EQ(Setting(reg, "DefaultWallpaperOriginX"), "32000");
  EXPECT_EQ(Setting(reg, "DefaultWallpaperOriginY"), "");
  OriginDialog cancel(nullptr, services());
  cancel.left()->setText("12");
  Child<QPushButton>(&cancel, "Command2")->click();
  EXPECT_EQ(values.defaultOriginX, 32000);
}

// What each window asks the window manager for: never a minimise or
// maximise button on a dialog, a close button only where the dialog has a
// close box (there it cancels); the browser may be minimised.
TEST_F(BrowserDialogs, EveryDialogAsksTheWindowManagerForItsOwnButtons) {
  // closeBox and minimise are the window-manager buttons the window must ask for.
  struct Row {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    bool closeBox, minimise;
  };
  // The list lives outside the rows so the browser's wiring still points at it while the window
  // exists.
  MemoryQueueList list;
  const Row rows[] = {
      {"chooser", [&] { return std::make_unique<ChooserDialog>(nullptr, services(), kAddImageChooser,
                                                               ChooserInputsOf(services())); }, true, false},
      {"default resize", [&] { return std::make_unique<DefaultResizeDialog>(nullptr, services()); }, false, false},
      {"entry resize",
       [&] { return std::make_unique<EntryResizeDialog>(nullptr, services(), queue::QueueEntry{}); }, false, false},
      {"origin", [&] { return std::make_unique<OriginDialog>(nullptr, services()); }, false, false},
      {"temporary folder",
       [&] { return std::make_unique<TempFolderDialog>(nullptr, services(), ChooseTempFolder); }, false, false},
      {"gamma", [&] { return std::make_unique<GammaCorr>(nullptr, services()); }, false, false},
      {"sound", [&] { return std::make_unique<SoundForm>(nullptr, services(), kDefaultSoundMode, std::vector<int>{}); },
       false, false},
      {"delete", [&] { return std::make_unique<DeleteForm>(nullptr, false); }, false, false},
      {"about", [&] { return std::make_unique<AboutWindow>(nullptr); }, true, false},
      {"message", [&] { return std::make_unique<MessageWindow>(nullptr); }, false, false},
      {"follow folders",
       [&] { return std::make_unique<FollowFoldersDialog>(nullptr, services(), [](QWidget*) { return std::string(); }); },
       true, false},
      {"browser", [&] {
         BrowserWiring w;
         w.list = &list;
         return std::make_unique<ThumbnailWindow>(nullptr, services(), w);
       }, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::unique_ptr<QWidget> w = r.make();
    const Qt::WindowFlags f = w->windowFlags();
    // Without CustomizeWindowHint the other hints would not limit the buttons the manager draws.
    EXPECT_TRUE(f & Qt::CustomizeWindowHint) << "the manager would add its own buttons";
    EXPECT_EQ(bool(f & Qt::WindowCloseButtonHint), r.closeBox);
    EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), r.minimise);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    // Only QDialog windows that have a close box are closed here; close() must reject the dialog
    // and hide it.
    if (auto* d = qobject_cast<QDialog*>(w.get()); d && r.closeBox) {
      d->show();
      d->close();  // the close box
      EXPECT_EQ(d->result(), QDialog::Rejected);
      EXPECT_FALSE(d->isVisible());
    }
  }
}

// Entering either box selects its text, so that typing replaces the number
// rather than adding to it.
TEST_F(BrowserDialogs, OriginBoxesSelectTheirTextWhenEntered) {
  values.defaultOriginX = 320;
  values.defaultOriginY = 240;
  OriginDialog d(nullptr, services());
  d.show();
  d.activateWindow();
  // The focus checks need an active window, so the test waits until the dialog is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  for (QLineEdit* box : {d.left(), d.top()}) {
    box->setFocus(Qt::OtherFocusReason);
    // The selection is polled for up to 2000 ms rather than checked once.
    QTRY_VERIFY_WITH_TIMEOUT(box->selectedText() == box->text(), 2000);
    QTest::keyClicks(box, "7");
    EXPECT_EQ(box->text().toStdString(), "7");
  }
}

TEST_F(BrowserDialogs, TempFolderDialogStoresTheChosenFolderOrTheOneInUse) {
  env.tempDirectory = dir.path();
  std::filesystem::create_directories(dir.file("t"));
  {
    // The third argument is called to pick a folder. change() calls it and shows the answer on a
    // line of its own in the label.
    TempFolderDialog d(nullptr, services(), [&](QWidget*) { return dir.file("t"); });
    d.change();
    EXPECT_NE(d.textLabel()->text().toStdString().find("\n" + dir.file("t") + "\n"), std::string::npos);
    d.accept();
  }
  EXPECT_EQ(env.tempDirectory, dir.file("t"));
  EXPECT_EQ(Setting(reg, "TempDirectory"), dir.file("t"));
  // After Change, Enter is OK (not Change again): the focus is on OK.
  int browsed = 0;
  // An empty answer picks nothing, so the folder stored before (dir/t) stays in the setting.
  TempFolderDialog none(nullptr, services(), [&](QWidget*) {
    ++browsed;
    return std::string();
  });
  none.show();
  auto* change = Child<QPushButton>(&none, "Command1");
  change->setFocus();
  change->click();
  EXPECT_EQ(browsed, 1);
  ASSERT_NE(none.focusWidget(), nullptr);
  EXPECT_EQ(none.focusWidget()->objectName().toStdString(), "Command2");
  // Return on the focused OK accepts without browsing again, so browsed stays 1.
  QTest::keyClick(none.focusWidget(), Qt::Key_Return);
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(none.result(), QDialog::Accepted);
  EXPECT_EQ(Setting(reg, "TempDirectory"), dir.file("t"));
}

// The queue starts with elsewhere.bmp. pics holds two pictures and sub one more. The chosen folder
// ends in a slash, which the list drops.
TEST_F(BrowserDialogs, FollowFoldersDialogStoresTheFoldersAndSyncsNow) {
  queueWithPicture(4, 4, imaging::Rgb{1, 2, 3}, "elsewhere.bmp");
  std::filesystem::create_directories(dir.file("pics/sub"));
  WriteBmp(dir.file("pics/IMG_10.bmp"), 2, 2, imaging::Rgb{9, 9, 9});
  WriteBmp(dir.file("pics/IMG_2.bmp"), 2, 2, imaging::Rgb{9, 9, 9});
  WriteBmp(dir.file("pics/sub/s.bmp"), 2, 2, imaging::Rgb{9, 9, 9});
  std::string chosen = dir.file("pics/");
  FollowFoldersDialog d(nullptr, services(), [&](QWidget*) { return chosen; });
  d.show();
  EXPECT_FALSE(Child<QPushButton>(&d, "syncNow")->isEnabled());  // no folder yet
  EXPECT_TRUE(Child<QCheckBox>(&d, "followRecursive")->isChecked());
  Child<QPushButton>(&d, "addFolder")->click();
  Child<QPushButton>(&d, "addFolder")->click();  // the same folder once
  ASSERT_EQ(d.folderList()->count(), 1);
  EXPECT_EQ(d.folderList()->item(0)->text().toStdString(), dir.file("pics"));
  // With recursion off, sub/s.bmp is not taken: sync adds the two top-level pictures and keeps
  // elsewhere.bmp.
  Child<QCheckBox>(&d, "followRecursive")->setChecked(false);
  Child<QCheckBox>(&d, "syncAtStart")->setChecked(true);
  // The start-up choice is written to the setting at once, while values.syncFoldersAtStart keeps
  // -1.
  EXPECT_EQ(Setting(reg, "SyncFoldersAtStart"), "True");
  EXPECT_EQ(values.syncFoldersAtStart, -1);
  // The folders and the recursive flag are read back for this queue file.
  const auto stored = queue::ReadFollowedFolders(reg, env, env.queueFilePath);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->folders, std::vector<std::string>{dir.file("pics")});
  EXPECT_FALSE(stored->recursive);

  Child<QPushButton>(&d, "syncNow")->click();
  EXPECT_EQ(d.status()->text().toStdString(), "Added 2, kept 1, removed 0.");
  EXPECT_TRUE(d.rules().queueChanged());
  EXPECT_EQ(queue.header.count, 3);
  auto e = queue::ReadEntryRecord(env.queueFilePath, queue::SlotOf(queue.header, 2));
  ASSERT_TRUE(e);
  // Position 2 is IMG_2 ahead of IMG_10, so names are ordered by the number in them rather than
  // character by character.
  EXPECT_EQ(trimBlanks(e->path), dir.file("pics/IMG_2.bmp"));

  d.folderList()->setCurrentRow(0);
  Child<QPushButton>(&d, "removeFolder")->click();
  EXPECT_EQ(d.folderList()->count(), 0);
  // Removing the last folder leaves nothing stored, so the read gives no value.
  EXPECT_FALSE(queue::ReadFollowedFolders(reg, env, env.queueFilePath));
}

// gone.bmp is deleted from disk, so syncing dir removes its entry ("removed 1") and leaves an
// empty queue.
TEST_F(BrowserDialogs, AFollowFoldersSyncRefillsTheList) {
  queueWithPicture(4, 4, imaging::Rgb{1, 2, 3}, "gone.bmp");
  std::filesystem::remove(dir.file("gone.bmp"));
  struct List : queue::QueueObserver {
    std::vector<std::string> calls;
    void emptyQueueList() override { calls.push_back("empty"); }
    void showQueueLabel(const std::string& c) override { calls.push_back(c); }
    void refillListIfShowing() override { calls.push_back("refill"); }
  } list;
  queue.listFilled = true;
  FollowFoldersRules rules(reg, env, queue, values);
  rules.addFolder(dir.path());
  EXPECT_EQ(rules.syncNow(), "Added 0, kept 0, removed 1.");
  ASSERT_TRUE(rules.queueChanged());
  // With listFilled set, the refresh clears it and calls the observer in order: empty the list,
  // relabel with the new count of 0, then refill.
  RefreshListAfterSync(list, queue, env.queueFilePath);
  EXPECT_FALSE(queue.listFilled);
  EXPECT_EQ(list.calls, (std::vector<std::string>{"empty", "Queue: show (0 Files)", "refill"}));
}

TEST_F(BrowserDialogs, SoundFormDefaultModeKeepsTheChosenFileAndWritesTheHeaderFlag) {
  queueWithPicture(4, 4, imaging::Rgb{1, 2, 3});
  const std::string wav = dir.file("bell.wav");
  lumadex::testing::WriteText(wav, "RIFF");
  // The last argument is called by choose() to pick the sound file.
  SoundForm f(nullptr, services(), kDefaultSoundMode, {}, [&](QWidget*) { return wav; });
  EXPECT_TRUE(f.option(0)->isChecked());
  EXPECT_FALSE(f.chooseButton()->isHidden());
  EXPECT_TRUE(f.option(2)->isHidden());
  f.choose();
  EXPECT_EQ(f.nameLabel(0)->text().toStdString(), "bell.wav");
  // Choosing stores the file and its folder, with a trailing slash, at once rather than on OK.
  EXPECT_EQ(Setting(reg, "DefaultSoundFile"), wav);
  EXPECT_EQ(Setting(reg, "SoundPath"), dir.path() + "/");
  f.option(1)->click();
  EXPECT_TRUE(f.chooseButton()->isHidden());
  // Option 1 turns the default sound off. OK writes defaultSoundOff 1 to the queue header and
  // keeps the chosen file in the settings.
  f.ok();
  queue::QueueState fresh;
  queue::QueueHeader h;
  ASSERT_TRUE(queue::ReadHeader(fresh, env.queueFilePath, h));
  EXPECT_EQ(h.defaultSoundOff, 1);
  EXPECT_EQ(Setting(reg, "DefaultSoundFile"), wav);
}

TEST_F(BrowserDialogs, SoundFormOnThreeRowsSetsNoSoundInEachEntry) {
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) queueWithPicture(4, 4, imaging::Rgb{1, 2, 3}, n);
  // With kSelectedSoundMode the form works on positions 1 to 3. Its name label is empty because no
  // sound file was picked.
  SoundForm f(nullptr, services(), kSelectedSoundMode, {1, 2, 3});
  EXPECT_TRUE(f.option(0)->isChecked());
  EXPECT_EQ(f.nameLabel(1)->text().toStdString(), "");
  f.option(1)->click();
  f.ok();
  for (int p = 1; p <= 3; ++p) {
    // Each position is turned into its slot with SlotOf before the entry is read.
    ASSERT_TRUE(queue::ReadEntry(queue, env.queueFilePath, queue::SlotOf(queue.header, p)));
    EXPECT_EQ(queue.entry.soundChoice, 1) << p;
  }
}

// Without a window to sit over, the message has no OK button and is the label height plus 12. Over
// a window it shows OK and adds the button height plus 16.
TEST_F(BrowserDialogs, MessageWindowHasTwoLayouts) {
  MessageWindow m(nullptr);
  m.showText("Loading x");
  EXPECT_TRUE(m.okButton()->isHidden());
  EXPECT_EQ(m.height(), m.label()->height() + 12);
  EXPECT_TRUE(m.windowFlags() & Qt::WindowStaysOnTopHint);
  QWidget over;
  over.setGeometry(100, 100, 400, 300);
  m.showText("Drag image", &over);
  EXPECT_FALSE(m.okButton()->isHidden());
  EXPECT_EQ(m.height(), m.label()->height() + m.okButton()->height() + 16);
  AboutWindow a(nullptr);
  EXPECT_EQ(a.windowTitle().toStdString(), "About Lumadex32");
  EXPECT_EQ(Child<QGroupBox>(&a, "Frame1")->title().toStdString(), "Lumadex32 ver 3.2");
  EXPECT_FALSE(Child<QLabel>(&a, "Picture1")->pixmap().isNull());
}

// Rows hold five cells, so 23 entries make five rows. The scroll bar's maximum of 4 lets the last
// row reach the top.
TEST_F(BrowserDialogs, BrowserShowsTwentyCellsScrollsAndDeletes) {
  MemoryQueueList list;
  for (int i = 1; i <= 23; ++i) {
    queueWithPicture(6, 4, imaging::Rgb{static_cast<std::uint8_t>(i * 10), 0, 0},
                     ("p" + std::to_string(i) + ".bmp").c_str());
    list.appendRow({"p", 4, i, 0, {}});
  }
  queue::QueueContext ctx = queueContext();
  QWidget config;
  config.show();
  bool closed = false;
  BrowserWiring w;
  w.queue = &ctx;
  w.list = &list;
  w.configWindow = &config;
  w.askDelete = [] { return queue::DeleteChoice::QueueOnly; };
  w.closed = [&] { closed = true; };
  auto* b = new ThumbnailWindow(nullptr, services(), w);
  // Starting the browser hides the configuration window until close.
  b->start();
  EXPECT_FALSE(config.isVisible());
  EXPECT_FALSE(b->scrollBar()->isHidden());
  EXPECT_EQ(b->scrollBar()->maximum(), 4);
  b->browser().refresh();
  EXPECT_EQ(b->cellsLoaded(), 20);
  EXPECT_EQ(b->caption(1)->text().toStdString(), "p1.bmp");
  EXPECT_EQ(b->windowTitle().toStdString(), kBrowserCaption);
  // "&Help" at the right end of the menu bar, "&File" at the left.
  QWidget* helpBar = b->menuBar()->cornerWidget(Qt::TopRightCorner);
  ASSERT_NE(helpBar, nullptr);
  ASSERT_EQ(helpBar->actions().size(), 1);
  EXPECT_EQ(helpBar->actions()[0]->text().toStdString(), "&Help");
  EXPECT_EQ(helpBar->geometry().right(), b->menuBar()->width() - 1);
  EXPECT_EQ(b->menuBar()->actions()[0]->text().toStdString(), "&File");
  b->scrollBar()->setValue(1);
  b->browser().refresh();
  // After a one-row scroll, p6 to p20 were already loaded, and only p21 to p23 load: 20 + 3.
  EXPECT_EQ(b->cellsLoaded(), 23);  // the rows still in view were kept
  EXPECT_EQ(b->caption(1)->text().toStdString(), "p6.bmp");
  // From p6 there are 18 entries, so cells 19 and 20 are empty and hidden.
  EXPECT_TRUE(b->cell(19)->isHidden());
  QTest::mousePress(b->cell(1), Qt::LeftButton);
  EXPECT_EQ(b->browser().selectedCell(), 1);
  // askDelete answers QueueOnly, so the entry leaves the queue: 23 becomes 22.
  b->browser().deleteImage();
  EXPECT_EQ(queue.header.count, 22);
  // Closing calls closed and shows the configuration window again.
  b->browser().close();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(config.isVisible());
  QCoreApplication::processEvents();
}

// The browser opens centred on the configuration window, and the mouse
// wheel over its grid scrolls it a row a notch (touchpad parts summed).
TEST_F(BrowserDialogs, BrowserOpensCentredOnTheConfigurationWindowAndTheWheelScrollsIt) {
  MemoryQueueList list;
  for (int i = 1; i <= 30; ++i) {
    queueWithPicture(6, 4, imaging::Rgb{0, 0, 200}, ("w" + std::to_string(i) + ".bmp").c_str());
    list.appendRow({"w", 4, i, 0, {}});
  }
  queue::QueueContext ctx = queueContext();
  QWidget config;
  config.setGeometry(300, 200, 620, 460);
  config.show();
  const QPoint configCentre = config.frameGeometry().center();
  BrowserWiring w;
  w.queue = &ctx;
  w.list = &list;
  w.configWindow = &config;
  QPointer<ThumbnailWindow> b = new ThumbnailWindow(nullptr, services(), w);
  b->start();
  const QPoint centre = b->frameGeometry().center();
  // The centres may differ by up to 4 pixels in x plus y.
  EXPECT_LE((centre - configCentre).manhattanLength(), 4) << centre.x() << "," << centre.y();
  b->browser().refresh();
  ASSERT_FALSE(b->scrollBar()->isHidden());
  auto wheel = [&](QWidget* over, int delta) {
    QWheelEvent e(QPointF(10, 10), QPointF(over->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &e);
  };
  // A wheel delta of 120 is one notch. Scrolling starts the refresh timer rather than loading the
  // cells at once.
  wheel(b->cell(7), -120);  // one notch towards the user: down a row
  EXPECT_EQ(b->scrollBar()->value(), 1);
  EXPECT_TRUE(b->refreshTimer().isActive());
  // Half notches add up: the first -60 moves nothing, and the second makes a whole row.
  wheel(b->caption(3), -60);
  EXPECT_EQ(b->scrollBar()->value(), 1);
  wheel(b->caption(3), -60);
  EXPECT_EQ(b->scrollBar()->value(), 2);
  // +240 is two notches up, from row 2 back to 0.
  wheel(b->centralWidget(), 240);
  EXPECT_EQ(b->scrollBar()->value(), 0);
  b->browser().close();
  // Runs the deferred deletion that closing the browser queued.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Esc, or "&Cancel Load", while the cells still load ("Updating images")
// closes the browser at the next cell, and the configuration window opens
// it again afterwards.
TEST_F(BrowserDialogs, CancellingWhileUpdatingImagesClosesTheBrowser) {
  MemoryQueueList list;
  for (int i = 1; i <= 6; ++i) {
    queueWithPicture(6, 4, imaging::Rgb{200, 0, 0}, ("p" + std::to_string(i) + ".bmp").c_str());
    list.appendRow({"p", 4, i, 0, {}});
  }
  queue::QueueContext ctx = queueContext();
  // Each pass makes its own configuration window and browser over the same queue.
  for (const bool byMenu : {false, true}) {
    SCOPED_TRACE(byMenu ? "Cancel Load" : "Esc");
    QWidget config;
    config.show();
    int closed = 0;
    BrowserWiring w;
    w.queue = &ctx;
    w.list = &list;
    w.configWindow = &config;
    w.closed = [&] { ++closed; };
    QPointer<ThumbnailWindow> b = new ThumbnailWindow(nullptr, services(), w);
    b->start();
    QAction* cancel = b->findChild<QAction*>("cancelLoad");
    ASSERT_NE(cancel, nullptr);
    // The command arrives while the first cell loads.
    if (byMenu) QMetaObject::invokeMethod(cancel, "trigger", Qt::QueuedConnection);
    else QCoreApplication::postEvent(b, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The cancel is handled while refresh loads, so fewer than six cells load.
    b->browser().refresh();
    // The browser may already be deleted here, and the QPointer is then null.
    EXPECT_LT(b ? b->cellsLoaded() : 0, 6);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(config.isVisible());
    EXPECT_TRUE(!b || b->isHidden()) << "the browser stays on screen";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cancelling also deletes the browser once deferred deletions run.
    EXPECT_TRUE(b.isNull());
  }
}

}  // namespace
}  // namespace lumadex::config::ui
