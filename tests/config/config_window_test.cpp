// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration window on the offscreen platform: the layout table, the
// monitor's and the tab strip's pixels from a known palette, the pages wired
// to the store, the companion lock, closing, the menus and the edit command.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>

#include "config/layout.h"
#include "config/menu_table.h"
#include "config/ui/config_window.h"
#include "config/ui/icons.h"
#include "platform/help_viewer.h"
#include "platform/qt_dialogs.h"
#include "queue/records.h"
#include "support/temp_dir.h"

namespace lumadex::config::ui {
namespace {

// A palette whose 3D colours are all different, so every pixel tells which
// role drew it.
QPalette KnownPalette() {
  // Button and Window share one colour, so that value marks the plain face under either role;
  // every other role has its own colour, so a sampled pixel names the role that drew it.
  QPalette p;
  p.setColor(QPalette::Button, QColor(200, 201, 202));
  p.setColor(QPalette::Window, QColor(200, 201, 202));
  p.setColor(QPalette::Light, QColor(250, 251, 252));
  p.setColor(QPalette::Midlight, QColor(225, 226, 227));
  p.setColor(QPalette::Dark, QColor(100, 101, 102));
  p.setColor(QPalette::Shadow, QColor(10, 11, 12));
  p.setColor(QPalette::WindowText, QColor(1, 2, 3));
  p.setColor(QPalette::HighlightedText, QColor(240, 20, 30));
  return p;
}

QApplication& App() {
  // QApplication keeps references to argc and argv, so both live in static storage and outlive the
  // application.
  static int argc = 1;
  static char name[] = "config_window_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the test input devices that QTest makes must not
  // outlive the application at exit.
  static QApplication* a = [] {
    auto* app = new QApplication(argc, argv);
    // The palette is set before any window exists, so every widget made later draws with these
    // known colours.
    QApplication::setPalette(KnownPalette());
    return app;
  }();
  return *a;
}

// Builds a fresh KnownPalette rather than asking a widget, so the expected colour is the same one
// the application was given at startup.
Rgb RgbOf(QPalette::ColorRole r) { return ToRgb(KnownPalette().color(r)); }

class ConfigWindowTest : public ::testing::Test {
 protected:
  // App() comes first because no widget can be built before the QApplication exists; both
  // directories point at the temporary folder, so the window's files stay inside the test.
  void SetUp() override {
    App();
    env.windowsDirectory = dir.path();
    env.userDataDirectory = dir.path();
    env.queueFilePath = dir.file("Holiday.qu2");
    env.runMode = RunMode::Configure;
  }
  void put(const char* section, const char* name, const std::string& text) {
    // Every setting goes under the "Halvoran" key of the in-memory registry; section and name pick
    // the value.
    platform::WriteAppSetting(reg, "Halvoran", section, name, text);
  }
  // "<absent>" is the default, so a test can tell a setting never written from one written as an
  // empty string.
  std::string stored(const char* name) { return platform::ReadAppSetting(reg, "Halvoran", "Lumadex32", name, "<absent>"); }
  ConfigWindow& open(bool show = true) {
    // The callbacks are backed by the fixture: windows answers whether a captioned window exists,
    // panes collects each pane id the window starts, started collects each command line, and files
    // answers whether a path exists.
    window = std::make_unique<ConfigWindow>(ConfigWindowServices{
        env, values, queue, work, tries, reg, boxes, "",
        [this](const std::string& t) { return windows.count(t) > 0; },
        [this](unsigned long id) { panes.push_back(id); },
        [this](const std::vector<std::string>& argv) { started.push_back(argv); },
        [this](const std::string& p) { return files.count(p) > 0; }, help});
    // load() reads the stored settings before the window is shown; with show false the window is
    // built and loaded but never painted, which the layout and menu tests rely on.
    window->load();
    if (show) {
      window->show();
      QApplication::processEvents();
      QApplication::processEvents();
    }
    return *window;
  }
  template <typename W>
  W* find(const char* name) {
    // EXPECT_NE records the failure but still returns null, so callers must check before use, as
    // the layout loop does.
    W* w = window->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  lumadex::testing::TempDir dir;
  platform::MemoryRegistryStore user, machine;
  // The registry reads and writes through the user and machine stores; a test sets user.failWrites
  // to make every later store fail.
  platform::Registry reg{user, machine};
  Environment env;
  settings::SettingsValues values;
  queue::QueueState queue;
  imaging::ImageWorkFlags work;
  CloseTries tries;
  platform::ScriptedDialogs boxes;
  std::set<std::string> windows, files;
  std::vector<unsigned long> panes;
  std::vector<std::vector<std::string>> started;
  platform::HelpHolder* help = nullptr;
  std::unique_ptr<ConfigWindow> window;
};

TEST_F(ConfigWindowTest, EveryElementSitsWhereTheLayoutTablePutsIt) {
  open(false);
  using layout::Box;
  // A width below zero in a row's box means only the position is checked.
  struct Row {
    const char* name;
    Box box;
  };
  const Row rows[] = {
      {"addImagePicture", layout::kAddImage},   {"sequentialPicture", layout::kOrder},
      {"randomPicture", layout::kOrder},        {"helpPicture", layout::kHelp},
      {"tabStrip", layout::kTabStrip},          {"propertiesFrame", layout::kPropertiesFrame},
      {"imagesPage", layout::kPage},            {"entryPage", layout::kPage},
      {"exitPage", layout::kPage},              {"effectsPage", layout::kPage},
      {"pane", layout::kPane},                  {"stillPicture", layout::kPane},
      {"queueIcon", {60, 394, 16, 19}},         {"queueLabel", {76, 394, 416, 19}},
      {"okButton", {500, 285, 31, 27}},         {"companionNote", layout::kCompanionNote},
      {"effectsLabel", {100, 19, -1, -1}},      {"commonPalette", {117, 145, -1, -1}},
      {"animatePreview", {layout::kAnimatePreview.x, layout::kAnimatePreview.y, -1, -1}}, {"mouseLabel", {111, 50, 276, 21}},
      {"sensitiveLabel", {90, 96, 88, 21}},     {"notSensitiveLabel", {345, 96, 124, 21}},
      {"mouseSensitivity", {90, 76, 333, 20}},  {"setWallpaper", {94, 129, 323, 29}},
      {"slideshowKeys", layout::kSlideshowKeysBox}, {"everyMonitor", layout::kEveryMonitorBox},
      {"entryInner", {25, (179 - layout::kEntryInnerHeight) / 2, -1, -1}},
  };
  for (const Row& r : rows) {
    QWidget* w = find<QWidget>(r.name);
    // A missing widget has already failed in find; skipping it keeps the loop from dereferencing
    // null.
    if (!w) continue;
    EXPECT_EQ(w->pos(), QPoint(r.box.x, r.box.y)) << r.name;
    if (r.box.w >= 0) {
      EXPECT_EQ(w->size(), QSize(r.box.w, r.box.h)) << r.name;
    }
  }
  // Fifteen effect boxes in three columns of five, 143 pixels apart across and 21 down; effect 7
  // sits in column 1, row 1, at (183, 61), and its caption is entry 7 of kEffectCaptions.
  for (int i = 1; i <= 15; ++i) {
    auto* box = find<QCheckBox>(QString("effect%1").arg(i).toLatin1().constData());
    EXPECT_EQ(box->pos(), QPoint(40 + 143 * ((i - 1) / 5), 40 + 21 * ((i - 1) % 5))) << i;
    EXPECT_EQ(box->text().toStdString(), kEffectCaptions[static_cast<size_t>(i)]);
  }
  // Tab captions side by side, 4 pixels apart, the first at 60 twips.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(window->tabStrip()->caption(i)->x(), 4 + 67 * i) << i;
  // Captions are 67 pixels apart from x 4, so caption 2 is at 138.
  EXPECT_EQ(window->backdrop()->size(), QSize(557, 416));
  EXPECT_EQ(window->windowTitle().toStdString(), "Lumadex32 Image Screen Saver");
  // Centred across, and at (screen height - 459) / 2 from the top.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // For a screen 1024 wide, the 563-pixel window's left edge is at 230; the top comes from
  // WindowTop, whose results for 768 and 480 are pinned below.
  EXPECT_EQ(window->pos(), QPoint((screen.width() - 563) / 2, layout::WindowTop(screen.height())));
  EXPECT_EQ(layout::WindowTop(768), 154);
  EXPECT_EQ(layout::WindowTop(480), 0);
}

TEST_F(ConfigWindowTest, FirstPaintDrawsTheMonitorAndToolbarEdgesAndStartsOnePane) {
  put("Lumadex32", "SCPropertyPage", "2");
  open();
  // The first paint must ask for exactly one pane, and the id handed on is the pane widget's
  // native window id.
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_EQ(panes[0], static_cast<unsigned long>(window->pane()->winId()));
  const KeptImage& img = window->backdrop()->image();
  // The monitor drawing's origin in the backdrop image; every point below is an offset from it.
  const int X = 20, Y = 41;
  EXPECT_EQ(img.at(X, Y), kMonitorWhite);                 // cabinet corner
  EXPECT_EQ(img.at(X + 50, Y + 5), kMonitorLight);        // cabinet face
  EXPECT_EQ(img.at(X + 3, Y + 2), kMonitorWhite);         // bevel
  EXPECT_EQ(img.at(X + 15, Y + 15), kMonitorGrey);        // screen frame
  EXPECT_EQ(img.at(X + 16, Y + 16), kMonitorBlack);       // screen, under the pane's corner edge
  EXPECT_EQ(img.at(X + 105, Y + 150), kPowerLight);       // power light
  EXPECT_EQ(img.at(X + 185, Y + 10), RgbOf(QPalette::Button));
  // Toolbar edges: x1 = right edge of the help picture + 9 = 203.
  EXPECT_EQ(img.at(0, 28), RgbOf(QPalette::Dark));
  EXPECT_EQ(img.at(202, 28), RgbOf(QPalette::Dark));
  EXPECT_EQ(img.at(0, 29), RgbOf(QPalette::Shadow));
  EXPECT_EQ(img.at(203, 5), RgbOf(QPalette::Shadow));
  EXPECT_EQ(img.at(203, 29), RgbOf(QPalette::Button));  // end point left out
  EXPECT_EQ(img.at(400, 0), RgbOf(QPalette::Light));
  // A second paint changes nothing and starts no second pane.
  window->core().paint();
  window->hide();
  window->show();
  QApplication::processEvents();
  EXPECT_EQ(panes.size(), 1u);
  EXPECT_EQ(window->core().state().paintCount, 1);
}

TEST_F(ConfigWindowTest, TabStripPixelsComeFromThePalette) {
  put("Lumadex32", "SCPropertyPage", "1");
  open();
  const KeptImage& strip = window->tabStrip()->drawing();
  // Selected tab 1: x0 = 2 + 67 = 69, x1 = 136, T = 8 - 3 = 5.
  EXPECT_EQ(strip.at(69, 3), RgbOf(QPalette::Light));
  EXPECT_EQ(strip.at(69, 4), RgbOf(QPalette::Midlight));
  EXPECT_EQ(strip.at(67, 25), RgbOf(QPalette::Light));
  EXPECT_EQ(strip.at(136, 25), RgbOf(QPalette::Dark));
  EXPECT_EQ(strip.at(137, 25), RgbOf(QPalette::Shadow));
  EXPECT_EQ(strip.at(100, 25), RgbOf(QPalette::Button));  // open at the bottom
  // Unselected tab 3: its top two rows lower.
  EXPECT_EQ(strip.at(207, 5), RgbOf(QPalette::Light));
  EXPECT_EQ(strip.at(207, 3), RgbOf(QPalette::Button));
  // The selected caption is lifted too: y 6 against 8 for the others.
  EXPECT_EQ(window->tabStrip()->caption(1)->y(), 6);
  EXPECT_EQ(window->tabStrip()->caption(0)->y(), 8);
}

TEST_F(ConfigWindowTest, OpensOnTheStoredPageAndSwitchesOnATabClick) {
  // The stored page is 7, and the window opens on the Entry page.
  put("Lumadex32", "SCPropertyPage", "7");
  open();
  EXPECT_TRUE(window->page(kEntryPage)->isVisible());
  EXPECT_FALSE(window->page(kImagesPage)->isVisible());
  QTest::mouseClick(window->tabStrip()->caption(kEffectsPage), Qt::LeftButton);
  EXPECT_TRUE(window->page(kEffectsPage)->isVisible());
  EXPECT_FALSE(window->page(kEntryPage)->isVisible());
  EXPECT_EQ(window->tabStrip()->caption(kEffectsPage)->y(), 6);
  EXPECT_EQ(window->tabStrip()->caption(kEntryPage)->y(), 8);
  // close() writes the current page, so after the click the store holds the effects page's number,
  // 3.
  ASSERT_TRUE(window->close());
  EXPECT_EQ(stored("SCPropertyPage"), "3");
}

TEST_F(ConfigWindowTest, LoadingStoresNothingAndTheControlsStoreEachChange) {
  put("Lumadex32", "SCTime", "45");
  put("Lumadex32", "Background", "Desktop");
  put("Lumadex32", "ChangeEffect", "");
  put("Lumadex32", "EffectNumber", "0");
  open();
  // These three settings are still absent after load, so loading writes no defaults back.
  EXPECT_EQ(stored("EnterTimer"), "<absent>");
  EXPECT_EQ(stored("MouseSensitivity"), "<absent>");
  EXPECT_EQ(stored("GreenTime"), "<absent>");
  auto* seconds = find<QLineEdit>("seconds");
  EXPECT_EQ(seconds->text(), "45");
  EXPECT_TRUE(find<QRadioButton>("backgroundDesktop")->isChecked());

  seconds->selectAll();
  // Typing "0" stores "1" while the box keeps showing "0": the stored value is raised to at least
  // one and the text is left as typed.
  QTest::keyClicks(seconds, "0");
  EXPECT_EQ(stored("SCTime"), "1");
  EXPECT_EQ(seconds->text(), "0");
  // Letters leave the stored value unchanged.
  QTest::keyClicks(seconds, "abc");
  EXPECT_EQ(stored("SCTime"), "1");

  find<QRadioButton>("backgroundBlack")->click();
  EXPECT_EQ(stored("Background"), "black");
  find<QRadioButton>("timerOff")->click();
  EXPECT_EQ(stored("EnterTimer"), "Off");
  find<QRadioButton>("enterImageCurrent")->click();
  EXPECT_EQ(stored("EnterImage"), "Current");

  find<QCheckBox>("effect3")->click();
  find<QCheckBox>("effect8")->click();
  // The effect list is stored as each checked number followed by a space, and EffectNumber holds
  // "2" once boxes 3 and 8 are checked.
  EXPECT_EQ(stored("ChangeEffect"), "3 8 ");
  EXPECT_EQ(stored("EffectNumber"), "2");

  auto* slider = find<QSlider>("mouseSensitivity");
  slider->setFocus();
  const int before = slider->value();
  // PageUp raises the slider by five, and the expected value is capped at 25, so the check holds
  // whatever the starting value was.
  QTest::keyClick(slider, Qt::Key_PageUp);
  EXPECT_EQ(stored("MouseSensitivity"), plainNumber(std::min(before + 5, 25)));
  find<QCheckBox>("animatePreview")->click();
  // The expectation follows values.animatePreview after the click, so the test holds whichever
  // state the box started in.
  EXPECT_EQ(stored("ShowPreview"), values.animatePreview ? "True" : "False");

  // Pictures on every monitor start checked; the slideshow keys unchecked.
  auto* everyMonitor = find<QCheckBox>("everyMonitor");
  EXPECT_EQ(everyMonitor->text().toStdString(), "Show pictures on every monitor");
  EXPECT_TRUE(everyMonitor->isChecked());
  everyMonitor->click();
  EXPECT_EQ(stored("PicturesOnEveryMonitor"), "False");
  auto* keys = find<QCheckBox>("slideshowKeys");
  EXPECT_EQ(keys->text().toStdString(), "Arrow keys step through pictures");
  EXPECT_FALSE(keys->isChecked());
  keys->click();
  EXPECT_EQ(stored("SlideshowKeys"), "True");
}

// A setting that cannot be stored (a full disk) is reported with the file
// error, and every control shows what is stored, not what was clicked.
TEST_F(ConfigWindowTest, ASettingThatCannotBeStoredIsReportedAndTheControlShowsWhatIsStored) {
  put("Lumadex32", "SCTime", "45");
  put("Lumadex32", "SetWallpaper", "False");
  put("Lumadex32", "ChangeEffect", "");
  put("Lumadex32", "EffectNumber", "0");
  open();
  // Writes fail only after open, so loading still succeeds and only the clicks below meet the
  // failure.
  user.failWrites = true;
  auto* wallpaper = find<QCheckBox>("setWallpaper");
  wallpaper->click();
  QApplication::processEvents();
  // The checkbox is put back to the stored state and the value in memory stays unset: the control
  // shows what is stored, not what was clicked.
  EXPECT_FALSE(wallpaper->isChecked());
  EXPECT_FALSE(isSet(values.setWallpaper));
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_NE(boxes.messages()[0].find("Disk is full."), std::string::npos) << boxes.messages()[0];

  auto* seconds = find<QLineEdit>("seconds");
  seconds->selectAll();
  QTest::keyClicks(seconds, "9");
  QApplication::processEvents();
  EXPECT_EQ(seconds->text(), "45");
  EXPECT_EQ(values.changeSeconds, 45);
  EXPECT_EQ(boxes.messages().size(), 2u);
  find<QCheckBox>("effect3")->click();
  QApplication::processEvents();
  EXPECT_FALSE(find<QCheckBox>("effect3")->isChecked());
  // The effect list writes two settings, but only one message box is added for the pair.
  EXPECT_EQ(boxes.messages().size(), 3u);  // one box for the two values of the effect list
  auto* stopChanging = find<QCheckBox>("stopChanging");
  stopChanging->click();
  QApplication::processEvents();
  EXPECT_FALSE(stopChanging->isChecked());
  EXPECT_EQ(boxes.messages().size(), 4u);

  user.failWrites = false;
  // With writes working again the same click stores "True" and adds no message.
  wallpaper->click();
  QApplication::processEvents();
  EXPECT_TRUE(wallpaper->isChecked());
  EXPECT_EQ(stored("SetWallpaper"), "True");
  EXPECT_EQ(boxes.messages().size(), 4u);
}

TEST_F(ConfigWindowTest, CommonPaletteBoxOnlyOnAnEightBitDisplay) {
  open(false);
  EXPECT_TRUE(find<QCheckBox>("commonPalette")->isHidden());
  // The first window is destroyed before the second is built, so only one widget named
  // "commonPalette" exists to be found.
  window.reset();
  // A colour depth of 8 is the only change between the two windows, and it alone shows the box.
  env.screenColorDepth = 8;
  open(false);
  EXPECT_FALSE(find<QCheckBox>("commonPalette")->isHidden());
}

TEST_F(ConfigWindowTest, CompanionNoteFollowsTheLockAndFlashes) {
  open();
  auto* note = find<QLabel>("companionNote");
  auto* frame = find<QFrame>("propertiesFrame");
  auto* add = find<QLabel>("addImagePicture");
  EXPECT_FALSE(note->isVisible());
  // The lock needs both a window with the companion's caption and the companion's QueueName naming
  // this queue in upper case; companionTick checks them on each call.
  windows.insert("Ostrel32 Wallpaper Manager");
  put("Ostrel32", "QueueName", upperAscii(env.queueFilePath));
  window->core().companionTick();
  EXPECT_TRUE(note->isVisible());
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(add->isVisible());
  EXPECT_EQ(note->palette().color(QPalette::WindowText), KnownPalette().color(QPalette::WindowText));
  // A refused action turns the note's text to the highlighted colour, and the next tick turns it
  // back, giving one flash.
  EXPECT_TRUE(window->core().companionRefuses());
  EXPECT_EQ(note->palette().color(QPalette::WindowText), KnownPalette().color(QPalette::HighlightedText));
  window->core().companionTick();
  EXPECT_EQ(note->palette().color(QPalette::WindowText), KnownPalette().color(QPalette::WindowText));
  // Once the companion window is gone, the next tick hides the note and brings back the frame and
  // the add picture.
  windows.clear();
  window->core().companionTick();
  EXPECT_FALSE(note->isVisible());
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(add->isVisible());
}

TEST_F(ConfigWindowTest, CloseIsRefusedWhileTheListFillsAndRetriedWhileImageWorkRuns) {
  open();
  bool closed = false;
  QObject::connect(window.get(), &ConfigWindow::closed, [&] { closed = true; });
  // While the list is filling, close() refuses outright and the window stays shown.
  queue.listFilling = true;
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  queue.listFilling = false;
  // A callback depth of 1 stands for image work in progress: close() refuses but sets
  // stopRequested.
  work.callbackDepth = 1;
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(work.stopRequested);
  work.callbackDepth = 0;
  // The retry timer asks again and the close goes on.
  QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
  EXPECT_TRUE(work.preparationAborted);
}

// The loading window of a drop stays on top of everything, but a message
// raised during the drop comes up in front of it with the keyboard, and the
// loading window is back once the message is answered.
TEST_F(ConfigWindowTest, AMessageDuringADropIsInFrontWithTheKeyboard) {
  App();
  platform::QtDialogs qtBoxes("Lumadex32");
  // Real Qt dialogs and empty callbacks; this window is built apart from the fixture's open() so
  // the message is a real modal box.
  ConfigWindow w(ConfigWindowServices{env, values, queue, work, tries, reg, qtBoxes, "", {}, {}, {}, {}, nullptr});
  w.load();
  w.show();
  QApplication::processEvents();
  // A queue already holding kMaxEntries entries makes the drop end with the full-queue message.
  queue.header.count = queue::kMaxEntries;  // the drop ends with the 6,000-entries message
  // loadingShown starts true and loadingExisted false, so a run in which no loading window is
  // found fails both checks below.
  bool boxUp = false, boxActive = false, loadingShown = true, loadingExisted = false;
  // The timer fires while the message is up, so these checks run during AddDroppedFiles; Return
  // then answers the box and lets the drop return.
  QTimer::singleShot(200, [&] {
    QWidget* box = QApplication::activeModalWidget();
    boxUp = box && box->objectName() == "messageBox";
    boxActive = box && (QApplication::activeWindow() == box || box->isActiveWindow());
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->objectName() == "Message") {
        loadingExisted = true;
        loadingShown = t->isVisible();
      }
    if (box) QTest::keyClick(box, Qt::Key_Return);
  });
  w.listCommands().AddDroppedFiles({dir.file("a.bmp")});
  EXPECT_TRUE(boxUp);
  EXPECT_TRUE(boxActive);
  EXPECT_TRUE(loadingExisted);
  EXPECT_FALSE(loadingShown);
}

TEST_F(ConfigWindowTest, MenusHoldEveryEntryWithItsCaptionAndShortcut) {
  open(false);
  for (const MenuRow& row : kMenuRows) {
    // Rows without a caption have no action to check.
    if (!row.caption) continue;
    QAction* a = window->action(row.name);
    ASSERT_NE(a, nullptr) << row.name;
    EXPECT_EQ(a->text().toStdString(), row.caption);
    EXPECT_EQ(a->shortcut(), QKeySequence(row.shortcut)) << row.name;
  }
  QStringList bar;
  for (QAction* m : window->menuBar()->actions()) bar << m->text();
  EXPECT_EQ(bar, (QStringList{"&File", "&Image Display", "&Help"}));
  EXPECT_TRUE(window->action("fullPath")->isChecked());
  // Exactly one of random and sequential is checked.
  EXPECT_TRUE(window->action("random")->isChecked() != window->action("sequential")->isChecked());
  // With no editor file known to the files callback, the edit entry stays hidden.
  EXPECT_FALSE(window->action("editImage")->isVisible());
}

TEST_F(ConfigWindowTest, EditImageShowsOnlyWhenTheEditorExistsAndStartsIt) {
  put("Rstv32", "ProgramPath", dir.file("rastelo"));
  // The editor counts as present when ProgramPath joined with "rstv32" is in the files set.
  files.insert(dir.file("rastelo/rstv32"));
  open(false);
  EXPECT_TRUE(window->action("editImage")->isVisible());
  // The entry is disabled with nothing selected, yet editSelectedImage still starts the editor,
  // with the program path as the only argument.
  EXPECT_FALSE(window->action("editImage")->isEnabled());  // nothing selected
  window->editSelectedImage();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], std::vector<std::string>{dir.file("rastelo/rstv32")});
}

TEST(Pictures, EveryPictureIsDrawnAtTheScreensDensity) {
  App();
  // Loops over every Picture value from 0 to Picture::Window.
  for (int i = 0; i <= static_cast<int>(Picture::Window); ++i) {
    for (qreal ratio : {1.0, 2.0}) {
      const QImage img = DrawPicture(static_cast<Picture>(i), 24, 24, ratio).toImage();
      // At ratio 2 a 24 by 24 picture becomes 48 by 48 pixels.
      ASSERT_EQ(img.size(), QSize(qRound(24 * ratio), qRound(24 * ratio))) << i;
      int inked = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) inked += qAlpha(img.pixel(x, y)) > 128;
      // More than a tenth of the pixels must be mostly opaque: more than 57 at ratio 1 and 230 at
      // ratio 2.
      EXPECT_GT(inked, img.width() * img.height() / 10) << "picture " << i << " at " << ratio;
    }
  }
  EXPECT_FALSE(WindowIcon().isNull());
}

TEST_F(ConfigWindowTest, HelpOpensOnContentsThenOnTheLastTabAndClosesWithTheWindow) {
  platform::HelpHolder holder(std::string(LUMADEX_BUILD_SUPPORT_DIR) + "/help");
  help = &holder;
  open();
  // The holder makes no viewer until help is first asked for.
  EXPECT_EQ(holder.existing(), nullptr);  // made when first asked for
  window->action("helpTopics")->trigger();
  ASSERT_NE(holder.existing(), nullptr);
  platform::HelpViewer& viewer = *holder.existing();
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_EQ(viewer.tabs()->currentIndex(), 0);
  EXPECT_TRUE(window->core().state().helpShown);
  viewer.tabs()->setCurrentIndex(1);
  // After the user picks tab 1, a click on the help picture shows the viewer on that tab rather
  // than on contents.
  QTest::mouseClick(find<QLabel>("helpPicture"), Qt::LeftButton);
  EXPECT_EQ(viewer.tabs()->currentIndex(), 1);
  // Closing the window hides the help viewer too.
  ASSERT_TRUE(window->close());
  EXPECT_FALSE(viewer.isVisible());
}

}  // namespace
}  // namespace lumadex::config::ui
