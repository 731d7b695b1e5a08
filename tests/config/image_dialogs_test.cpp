// SPDX-License-Identifier: GPL-3.0-or-later
// The image dialogs on the offscreen platform: the properties panel in the
// configuration window and on one entry, both resize dialogs, the file
// chooser in each of its modes, and the position window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "config/help_contexts.h"
#include "config/ui/chooser_dialog.h"
#include "config/ui/config_window.h"
#include "config/ui/position_window.h"
#include "config/ui/properties_panel_widget.h"
#include "config/ui/resize_dialogs.h"
#include "config/ui/small_dialogs.h"
#include "imaging/store.h"
#include "platform/help_index.h"
#include "platform/help_viewer.h"
#include "platform/recording_sound_player.h"
#include "queue/context.h"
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

// The fixture provides env, values, queue, work, reg, boxes, sound, dir, services() and
// queueWithPicture(), which the tests below share.
class ImageDialogs : public fixture::DialogFixture {};

TEST_F(ImageDialogs, WindowShowsTheQueueDefaultsInItsPropertiesFrame) {
  CloseTries tries;
  // The services are passed in declaration order, and the empty string and braces leave the
  // remaining members empty.
  ConfigWindow window(ConfigWindowServices{env, values, queue, work, tries, reg, boxes, "", {}, {}, {}, {}, nullptr});
  window.load();
  PropertiesPanel* panel = window.propertiesPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parentWidget()->objectName(), "propertiesFrame");
  EXPECT_EQ(panel->title().toStdString(), "Queue Defaults");
  EXPECT_EQ(Text(panel, "Label16"), "Default values are used for new image additions");
  EXPECT_EQ(Text(panel, "lblImageSize"), "and when image-specific values are not set.");
  EXPECT_EQ(Text(panel, "Label21_0"), "X: Center");
  EXPECT_EQ(Text(panel, "Label22"), "(None)");
  EXPECT_FALSE(panel->preview()->isVisibleTo(&window));
  EXPECT_FALSE(Child<QWidget>(panel, "Image4")->isVisibleTo(&window));
  // A new queue resizes large pictures proportionally and leaves small ones.
  EXPECT_EQ(Text(panel, "Label19"), "Large img: resize");
  EXPECT_TRUE(Child<QRadioButton>(panel, "Option1_1")->isChecked());
}

// A 320 x 240 picture with both resize methods at 2 is drawn at its own size on a preview screen
// of 128 x 96, and the panel reports its facts and emits one fit status.
TEST_F(ImageDialogs, OneEntryShowsItsFactsAndDrawsItWhereTheSaverWill) {
  const int slot = queueWithPicture(320, 240, {250, 10, 10});
  // Method 2 is taken as "none" here; the resize dialog test below shows it as the checked "None"
  // button.
  queue.header.smallMethod = queue.header.largeMethod = 2;  // shown at its own size
  values.backgroundColor = 0x00FF00;                        // green
  QWidget frame, client;
  frame.resize(262, 145);
  client.resize(557, 416);
  PropertiesPanel panel(&frame, &client, QRect(37, 58, 128, 96), services());
  std::vector<std::pair<int, Int16>> statuses;
  // Each fitStatusShown emission is recorded with its slot and status, so the test can check there
  // was exactly one.
  QObject::connect(&panel, &PropertiesPanel::fitStatusShown, [&](int s, Int16 st) { statuses.push_back({s, st}); });
  panel.showEntry(slot);
  EXPECT_EQ(panel.title().toStdString(), "Image Properties");
  EXPECT_EQ(Text(&panel, "lblImageSize"), "320x240x16777216 Colors");
  EXPECT_EQ(Text(&panel, "Label18"), "Default (Not Resized)");
  EXPECT_EQ(Text(&panel, "Label21_0"), "X: Center");
  EXPECT_EQ(Text(&panel, "Label22"), "Default (None)");
  EXPECT_EQ(Text(&panel, "Label16").front(), '/');
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].second, 3);
  ASSERT_TRUE(panel.preview()->isVisibleTo(&client));
  // The picture covers (32, 24) .. (95, 71) of the 128 x 96 screen.
  const QImage& d = panel.preview()->drawing();
  // (The thumbnail is a JPEG: its colours are near, not exact.)
  auto near = [&](int x, int y, QColor c) {
    // A channel may differ by up to 11 from the wanted value, which allows for JPEG error at flat
    // colour.
    const QColor p = d.pixelColor(x, y);
    return std::abs(p.red() - c.red()) < 12 && std::abs(p.green() - c.green()) < 12 && std::abs(p.blue() - c.blue()) < 12;
  };
  EXPECT_TRUE(near(64, 48, QColor(250, 10, 10)));
  EXPECT_TRUE(near(33, 25, QColor(250, 10, 10)));
  EXPECT_TRUE(near(94, 70, QColor(250, 10, 10)));
  // These points lie just outside the picture's rectangle, so they must show the green background
  // colour.
  EXPECT_TRUE(near(30, 22, QColor(0, 255, 0)));
  EXPECT_TRUE(near(97, 73, QColor(0, 255, 0)));
  // The cached facts were written into the entry.
  auto stored = queue::ReadEntryRecord(env.queueFilePath, slot);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, 320);
  EXPECT_TRUE(isSet(stored->infoValid));

  // With several entries selected the panel shows the shared prompt, marks a value that differs as
  // "(Set)", checks neither radio button and hides the preview.
  panel.showSeveral();
  EXPECT_EQ(Text(&panel, "Label16"), "Change Properties for selected images");
  EXPECT_EQ(Text(&panel, "Label21_1"), "Y: (Set)");
  EXPECT_FALSE(Child<QRadioButton>(&panel, "Option1_0")->isChecked());
  EXPECT_FALSE(Child<QRadioButton>(&panel, "Option1_1")->isChecked());
  EXPECT_FALSE(panel.preview()->isVisibleTo(&client));
}

// Clicks in the default resize dialog change queue.header at once, and OK writes the header to the
// file after holding each value to its limits.
TEST_F(ImageDialogs, DefaultResizeDialogEditsTheHeaderAndWritesItOnOk) {
  queueWithPicture(10, 10, {1, 2, 3});
  queue.header.largeMethod = 0;
  queue.header.largeTarget = 0;
  queue.header.smallMethod = 2;
  queue.header.thresholdWidth = 300;
  DefaultResizeDialog d(nullptr, services());
  d.show();
  EXPECT_EQ(d.windowTitle().toStdString(), "Choose a Default Resizing Method");
  EXPECT_EQ(d.findChild<QPushButton*>("Command2")->text(), "Help");
  // Only OK (Command1) and Help (Command2) exist, and the dialog refuses both Esc and close().
  EXPECT_EQ(d.findChildren<QPushButton*>().size(), 2);  // no Cancel
  EXPECT_EQ(d.thresholdWidth()->text(), "300");
  // "None" for the small pictures: their targets and boxes are off.
  EXPECT_TRUE(d.small().none->isChecked());
  EXPECT_FALSE(d.small().screen->isEnabled());
  EXPECT_FALSE(d.small().width->isEnabled());
  EXPECT_TRUE(d.large().proportional->isChecked());
  EXPECT_TRUE(d.large().screen->isEnabled());
  EXPECT_FALSE(d.large().width->isEnabled());

  // A click stores at once; "Fixed Size:" opens the boxes.
  QTest::mouseClick(d.large().stretch, Qt::LeftButton);
  EXPECT_EQ(queue.header.largeMethod, 1);
  QTest::mouseClick(d.large().fixed, Qt::LeftButton);
  EXPECT_EQ(queue.header.largeTarget, 1);
  EXPECT_TRUE(d.large().width->isEnabled());
  // These values are out of range: on OK the width 5000 is stored as 1280 and the threshold 0 as
  // 32, as the checks below show.
  d.large().width->setText("5000");
  d.thresholdWidth()->setText("0");
  // Esc does not close it.
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_TRUE(d.isVisible());
  // close() returning false shows that the dialog rejected the close request.
  EXPECT_FALSE(d.close());
  QTest::mouseClick(d.findChild<QPushButton*>("Command1"), Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->largeMethod, 1);
  EXPECT_EQ(h->largeTarget, 1);
  EXPECT_EQ(h->largeWidth, 1280);
  EXPECT_EQ(h->thresholdWidth, 32);
}

// A queue made by another program holds zeros in its resize fields; the
// dialog shows (and OK stores) the repaired rules, never a 0 or a 32 x 32
// threshold that no picture would ever fall under.
TEST_F(ImageDialogs, DefaultResizeDialogNeverShowsOrStoresValuesOutsideItsLimits) {
  queueWithPicture(10, 10, {1, 2, 3});
  // A loop over pointers to members sets all six size fields to zero, as in a queue written by
  // another program.
  for (auto f : {&queue::QueueHeader::smallWidth, &queue::QueueHeader::smallHeight, &queue::QueueHeader::largeWidth,
                 &queue::QueueHeader::largeHeight, &queue::QueueHeader::thresholdWidth,
                 &queue::QueueHeader::thresholdHeight})
    queue.header.*f = 0;
  // The out-of-range method 7 is shown as "None" and stored on OK as 2, the value that "None"
  // stands for.
  queue.header.smallMethod = 7;
  DefaultResizeDialog d(nullptr, services());
  d.show();
  EXPECT_EQ(d.small().width->text(), "640");
  EXPECT_EQ(d.small().height->text(), "480");
  EXPECT_EQ(d.large().width->text(), "640");
  // The zeroed fields show the repaired values: 640 x 480 for both sizes and 320 x 240 for the
  // threshold.
  EXPECT_EQ(d.thresholdWidth()->text(), "320");
  EXPECT_EQ(d.thresholdHeight()->text(), "240");
  EXPECT_TRUE(d.small().none->isChecked());
  // The threshold width is held to 640 on OK, while the untouched threshold height stays at 240.
  d.thresholdWidth()->setText("5000");  // beyond the screen: held to it
  QTest::mouseClick(d.findChild<QPushButton*>("Command1"), Qt::LeftButton);
  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->smallWidth, 640);
  EXPECT_EQ(h->largeHeight, 480);
  EXPECT_EQ(h->thresholdWidth, 640);
  EXPECT_EQ(h->thresholdHeight, 240);
  EXPECT_EQ(h->smallMethod, 2);
}

// Method 3 shows as a checked "use default" box and disables the target and size controls. Picking
// a real method enables them, and choosing the screen size disables the size boxes again.
TEST_F(ImageDialogs, EntryResizeDialogOpensWithTheEntryAndGivesFourValues) {
  queue::QueueEntry first;
  first.resizeMethod = 3;
  first.resizeTarget = 1;
  first.fixedWidth = 300;
  first.fixedHeight = 200;
  EntryResizeDialog d(nullptr, services(), first);
  d.show();
  ResizeGroup& g = d.group();
  EXPECT_TRUE(g.useDefault->isChecked());
  EXPECT_TRUE(g.fixed->isChecked());
  EXPECT_EQ(g.width->text(), "300");
  EXPECT_FALSE(g.screen->isEnabled() || g.fixed->isEnabled() || g.width->isEnabled());
  QTest::mouseClick(g.proportional, Qt::LeftButton);
  EXPECT_TRUE(g.fixed->isEnabled());
  EXPECT_TRUE(g.width->isEnabled());
  QTest::mouseClick(g.screen, Qt::LeftButton);
  EXPECT_FALSE(g.width->isEnabled());
  QTest::mouseClick(d.findChild<QPushButton*>("Command1"), Qt::LeftButton);
  // The screen-size target yields 640 x 480 whatever fixed size the entry held before.
  EXPECT_EQ(d.result(), (ResizeChoice{kProportional, kScreenSize, 640, 480}));

  EntryResizeDialog fixed(nullptr, services(), first);
  fixed.show();
  QTest::mouseClick(fixed.group().stretch, Qt::LeftButton);
  fixed.group().width->setText("10");
  fixed.group().height->setText("5000");
  QTest::mouseClick(fixed.findChild<QPushButton*>("Command1"), Qt::LeftButton);
  // A fixed size is held to limits: the width 10 becomes 32 and the height 5000 becomes 960.
  EXPECT_EQ(fixed.result(), (ResizeChoice{kStretch, kFixedSize, 32, 960}));
}

// The names the file list shows, once the folder has been read.
std::vector<std::string> ListedNames(ChooserDialog& d) {
  auto* list = d.findChild<QListView*>("File1");
  std::vector<std::string> names;
  // The model reads the folder on a thread of its own.
  for (int i = 0; i < 100 && list->model()->rowCount(list->rootIndex()) == 0; ++i) QTest::qWait(50);
  // The extra wait lets rows that arrive after the first batch come in before the names are read.
  QTest::qWait(100);
  for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
    names.push_back(list->model()->index(r, 0, list->rootIndex()).data().toString().toStdString());
  // The names are sorted, so the model's own row order does not affect the comparisons.
  std::sort(names.begin(), names.end());
  return names;
}

class ChooserTest : public ImageDialogs {
 protected:
  // The pictures folder holds three pictures (two bitmaps with names in different cases, and a
  // JPEG), a text file, a sound file and a subfolder whose .bmp is plain text. The image folder
  // ends in '/', as the queue stores it.
  void SetUp() override {
    ImageDialogs::SetUp();
    pics = dir.file("pics");
    WriteBmp(pics + "/Sky.BMP", 40, 30, {0, 0, 200});
    auto jpeg = imaging::StoreJpeg(Solid(80, 60, {200, 200, 0}), 90);
    ASSERT_TRUE(jpeg);
    WriteBytes(pics + "/beach.jpg", jpeg.value());
    WriteBmp(pics + "/zebra.bmp", 30, 40, {9, 9, 9});
    lumadex::testing::WriteText(pics + "/notes.txt", "not a picture");
    lumadex::testing::WriteText(pics + "/bell.wav", "RIFF");
    lumadex::testing::WriteText(pics + "/sub/inner.bmp", "x");
    queue.imageFolder = pics + "/";
  }
  ChooserInputs inputs() {
    ChooserInputs in = ChooserInputsOf(services());
    // Sound mode opens in the soundPath folder, so pointing it at the pictures folder puts
    // bell.wav in reach.
    in.soundPath = pics + "/";
    return in;
  }
  // Each listed row whose name is wanted is Ctrl-clicked, which adds it to the selection and keeps
  // the rows picked before; unlisted names are ignored.
  void select(ChooserDialog& d, const std::vector<std::string>& names) {
    auto* list = d.findChild<QListView*>("File1");
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < list->model()->rowCount(root); ++r) {
      const QModelIndex i = list->model()->index(r, 0, root);
      if (std::find(names.begin(), names.end(), i.data().toString().toStdString()) == names.end()) continue;
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(i).center());
    }
  }
  std::string pics;
};

TEST_F(ChooserTest, AddImageListsPicturesOfEitherCaseAndJoinsSeveralWithTabs) {
  ChooserMemory memory;
  ChooserDialog d(nullptr, services(), kAddImageChooser, inputs(), &memory);
  d.show();
  EXPECT_EQ(d.windowTitle().toStdString(), "Add Image");
  EXPECT_EQ(d.folder().toStdString(), pics);
  EXPECT_TRUE(Child<QWidget>(&d, "Frame1")->isVisible());
  EXPECT_TRUE(Child<QWidget>(&d, "Image1")->isVisible());
  EXPECT_TRUE(Child<QWidget>(&d, "Check1")->isVisible());
  // The file type list holds 14 entries. The first list shows only the three pictures, and neither
  // the subfolder nor the text or sound files.
  EXPECT_EQ(Child<QComboBox>(&d, "Combo1")->count(), 14);
  EXPECT_EQ(ListedNames(d), (std::vector<std::string>{"Sky.BMP", "beach.jpg", "zebra.bmp"}));
  // "JPEG .JPG" lists the lower-case name.
  auto* types = Child<QComboBox>(&d, "Combo1");
  // setCurrentIndex does not emit activated, since Qt emits that only for user choices, so the
  // signal is sent by hand to act like a user pick.
  types->setCurrentIndex(6);
  emit types->activated(6);
  EXPECT_EQ(Child<QLineEdit>(&d, "Text1")->text(), "*.JPG;*.JPEG;*.JPE;*.JFIF");
  EXPECT_EQ(ListedNames(d), (std::vector<std::string>{"beach.jpg"}));
  types->setCurrentIndex(0);
  emit types->activated(0);
  // The names are read again only to wait until the folder has been relisted under the first type.
  ListedNames(d);

  select(d, {"Sky.BMP", "beach.jpg", "zebra.bmp"});
  const QString box = Child<QLineEdit>(&d, "Text1")->text();
  // Three selected names are joined by two tab characters in the name box.
  EXPECT_EQ(box.count('\t'), 2) << box.toStdString();
  // Option1 chooses tiling, which tiled() reports after OK.
  QTest::mouseClick(Child<QRadioButton>(&d, "Option1"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>(&d, "Command1"), Qt::LeftButton);
  // The result is the folder and a '/' put before the whole tab-joined text, so only the first
  // name carries the folder.
  EXPECT_EQ(d.result(), pics + "/" + box.toStdString());
  EXPECT_EQ(d.result().substr(0, pics.size() + 1), pics + "/");
  EXPECT_TRUE(d.tiled());
}

// A keyboard user picks files with Shift+Down and Ctrl+Space and ends with
// Enter in the list: every picked file is taken; Enter on a single file
// takes the current one.
TEST_F(ChooserTest, KeysAlonePickSeveralFilesAndEnterTakesThemAll) {
  ChooserDialog d(nullptr, services(), kAddImageChooser, inputs());
  d.show();
  const std::vector<std::string> names = ListedNames(d);
  ASSERT_EQ(names.size(), 3u);
  auto* list = Child<QListView>(&d, "File1");
  auto nameAt = [&](int row) { return list->model()->index(row, 0, list->rootIndex()).data().toString().toStdString(); };
  list->setFocus();
  // Home selects row 0 and Shift+Down extends the selection to row 1. Ctrl+Down then moves the
  // current row to 2 without selecting it, and Ctrl+Space adds it.
  QTest::keyClick(list, Qt::Key_Home);
  QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
  const std::string all = nameAt(0) + "\t" + nameAt(1) + "\t" + nameAt(2);
  EXPECT_EQ(Child<QLineEdit>(&d, "Text1")->text().toStdString(), all);
  // Enter in the list takes every selected file, not only the current one.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(d.result(), pics + "/" + all);

  ChooserDialog one(nullptr, services(), kAddImageChooser, inputs());
  one.show();
  ListedNames(one);
  auto* oneList = Child<QListView>(&one, "File1");
  oneList->setFocus();
  // End followed by Enter with nothing else picked takes just the last row.
  QTest::keyClick(oneList, Qt::Key_End);
  QTest::keyClick(oneList, Qt::Key_Return);
  EXPECT_EQ(one.result(), pics + "/" + nameAt(2));
}

TEST_F(ChooserTest, APatternIsNoNameAndPreviewShowsSizeAndColours) {
  ChooserDialog d(nullptr, services(), kAddImageChooser, inputs());
  d.show();
  ListedNames(d);
  auto* name = Child<QLineEdit>(&d, "Text1");
  // A wildcard in the name box is not a file: Enter shows a message box, leaves the dialog open
  // and gives no result.
  name->setText("*.GIF");
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text, "No valid filename selected");
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(d.result().empty());

  select(d, {"Sky.BMP"});
  EXPECT_EQ(name->text(), "Sky.BMP");
  QTest::mouseClick(Child<QPushButton>(&d, "CmdPreview"), Qt::LeftButton);
  EXPECT_EQ(Text(&d, "lblimagesize"), "40x30x16777216 Colors");
  auto* preview = Child<QLabel>(&d, "imgPreview");
  // The landscape 40 x 30 picture fills the 90-pixel width and is centred vertically at (90 − 66)
  // / 2 = 12. The portrait picture in the next test gets the mirrored geometry.
  EXPECT_EQ(preview->geometry(), QRect(0, 12, 90, 66));
  // A change of name empties the preview.
  name->setText("other.bmp");
  EXPECT_EQ(Text(&d, "lblimagesize"), "");
  // Command2 cancels, which leaves the result empty.
  QTest::mouseClick(Child<QPushButton>(&d, "Command2"), Qt::LeftButton);
  EXPECT_TRUE(d.result().empty());
}

// Without Auto Preview, selecting a file shows no facts. Ticking the box stores the setting both
// in memory and in the registry as "True", and previews the current file at once.
TEST_F(ChooserTest, AutoPreviewIsSavedAndPreviewsOnlyWhenNothingIs) {
  ChooserDialog d(nullptr, services(), kAddImageChooser, inputs());
  d.show();
  ListedNames(d);
  select(d, {"zebra.bmp"});
  EXPECT_EQ(Text(&d, "lblimagesize"), "");
  QTest::mouseClick(Child<QCheckBox>(&d, "Check1"), Qt::LeftButton);
  EXPECT_TRUE(isSet(values.autoPreview));
  EXPECT_EQ(platform::ReadAppSetting(reg, "Halvoran", "Lumadex32", "AutoPreview", ""), "True");
  EXPECT_EQ(Text(&d, "lblimagesize"), "30x40x16777216 Colors");
  EXPECT_EQ(Child<QLabel>(&d, "imgPreview")->geometry(), QRect(12, 0, 66, 90));
}

// Whether or not the window that opens it still has its "Loading" flag up
// (the main window's Add Image did), the chooser's type list filters, the
// name box shows the pattern, and "Auto Preview" is stored and obeyed.
TEST_F(ChooserTest, TypeListAndAutoPreviewActWhoeverOpensTheChooser) {
  // Both states of the opener's loading flag are tried, and the flag must come back unchanged
  // after the dialog is shown.
  for (const bool openerLoading : {false, true}) {
    SCOPED_TRACE(openerLoading ? "opener loading" : "opener idle");
    values.autoPreview = toFlag16(false);
    env.loading = openerLoading;
    ChooserDialog d(nullptr, services(), kAddImageChooser, inputs());
    d.show();
    EXPECT_EQ(env.loading, openerLoading) << "the opener's flag comes back as it was";
    ListedNames(d);
    auto* types = Child<QComboBox>(&d, "Combo1");
    types->setCurrentIndex(1);
    emit types->activated(1);
    EXPECT_EQ(Child<QLineEdit>(&d, "Text1")->text(), "*.BMP");
    EXPECT_EQ(ListedNames(d), (std::vector<std::string>{"Sky.BMP", "zebra.bmp"}));
    QTest::mouseClick(Child<QCheckBox>(&d, "Check1"), Qt::LeftButton);
    EXPECT_TRUE(isSet(values.autoPreview));
    EXPECT_EQ(platform::ReadAppSetting(reg, "Halvoran", "Lumadex32", "AutoPreview", ""), "True");
    select(d, {"zebra.bmp"});
    EXPECT_EQ(Text(&d, "lblimagesize"), "30x40x16777216 Colors");
    QTest::mouseClick(Child<QPushButton>(&d, "Command2"), Qt::LeftButton);
  }
  // The flag is reset so that later tests start with the opener idle.
  env.loading = false;
}

// The folder list opens scrolled to the current folder, however far down
// it stands; Enter there opens the highlighted folder rather than pressing
// OK; a path typed in full in the name box is taken as that path, and a
// folder typed in full is opened.
TEST_F(ChooserTest, TheFolderTreeShowsTheCurrentFolderAndTakesFullPaths) {
  const std::string base = dir.file("tree");
  // Thirty folders named s10 to s39 sort above "zz", so the tree has to scroll before the target
  // row can be seen.
  for (int i = 0; i < 30; ++i) std::filesystem::create_directories(base + "/s" + std::to_string(10 + i));
  const std::string target = base + "/zz";
  std::filesystem::create_directories(target + "/inner");
  WriteBmp(target + "/inner/in.bmp", 4, 4, {1, 1, 1});
  queue.imageFolder = target + "/";
  ChooserDialog d(nullptr, services(), kAddImageChooser, inputs());
  d.show();
  auto* tree = Child<QTreeView>(&d, "Dir1");
  // The folder counts as shown only when it is current and its whole row lies inside the viewport.
  auto shown = [&] {
    const QModelIndex i = tree->currentIndex();
    return i.isValid() && static_cast<QFileSystemModel*>(tree->model())->filePath(i).toStdString() == target &&
           tree->viewport()->rect().contains(tree->visualRect(i));
  };
  // QFileSystemModel fills in over time, so the check is retried until it passes or 5 s have gone
  // by.
  QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);

  auto* model = static_cast<QFileSystemModel*>(tree->model());
  // Down is pressed only once the model knows "inner"; otherwise there would be no row below the
  // target.
  QTRY_VERIFY_WITH_TIMEOUT(model->index(QString::fromStdString(target + "/inner")).isValid(), 3000);
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Down);  // onto "inner", the first folder below
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(d.folder().toStdString(), target + "/inner");
  EXPECT_TRUE(d.isVisible());
  // The message after << is built only when the check fails, so front() is read only when a
  // message box was shown.
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
  EXPECT_TRUE(d.result().empty());

  auto* name = Child<QLineEdit>(&d, "Text1");
  // A full folder path followed by Enter opens that folder and keeps the dialog open; a full file
  // path is taken as the result.
  name->setText(QString::fromStdString(pics));
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(d.folder().toStdString(), pics);
  EXPECT_TRUE(d.isVisible());
  name->setText(QString::fromStdString(target + "/inner/in.bmp"));
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(d.result(), target + "/inner/in.bmp");
}

TEST_F(ChooserTest, AddImageComesBackToTheFirstVisibleRowOfItsLastUse) {
  for (int i = 0; i < 40; ++i) WriteBmp(pics + "/many" + std::to_string(100 + i) + ".bmp", 2, 2, {1, 1, 1});
  // The memory starts at row 20, so the list must open scrolled there. After a scroll to row 7 and
  // Cancel, the memory holds 7, which shows the row is saved on Cancel as well.
  ChooserMemory memory{20};
  {
    ChooserDialog d(nullptr, services(), kAddImageChooser, inputs(), &memory);
    d.show();
    ListedNames(d);
    auto* list = Child<QListView>(&d, "File1");
    // The row at the list's top-left corner is the first visible row.
    QTRY_COMPARE_WITH_TIMEOUT(list->indexAt(QPoint(2, 2)).row(), 20, 3000);
    list->scrollTo(list->model()->index(7, 0, list->rootIndex()), QAbstractItemView::PositionAtTop);
    QTest::mouseClick(Child<QPushButton>(&d, "Command2"), Qt::LeftButton);
  }
  EXPECT_EQ(memory.firstVisibleRow, 7);
}

TEST_F(ChooserTest, OtherModesOpenWithTheirOwnParts) {
  struct Row {
    Int16 mode;
    const char* caption;
    bool preview, tiling, types, name, autoPreview, files;
  };
  const Row rows[] = {
      {kOpenQueueChooser, "Open Queue", false, false, true, true, false, true},
      {kSaveQueueChooser, "Save Queue", false, false, false, true, false, true},
      {kRelinkChooser, "Select Directory for ReLinking", false, false, false, false, false, false},
      {kSoundChooser, "Choose a Sound File", false, false, true, true, true, true},
  };
  for (const Row& r : rows) {
    ChooserDialog d(nullptr, services(), r.mode, inputs());
    d.show();
    SCOPED_TRACE(r.caption);
    EXPECT_EQ(d.windowTitle().toStdString(), r.caption);
    EXPECT_EQ(Child<QWidget>(&d, "Image1")->isVisible(), r.preview);
    EXPECT_EQ(Child<QWidget>(&d, "lblimagesize")->isVisible(), r.preview);
    EXPECT_EQ(Child<QWidget>(&d, "Frame1")->isVisible(), r.tiling);
    EXPECT_EQ(Child<QWidget>(&d, "Combo1")->isVisible(), r.types);
    EXPECT_EQ(Child<QWidget>(&d, "Text1")->isVisible(), r.name);
    EXPECT_EQ(Child<QWidget>(&d, "Check1")->isVisible(), r.autoPreview);
    EXPECT_EQ(Child<QWidget>(&d, "File1")->isEnabled(), r.files);
    // The drive list holds at least the root and the home folder.
    EXPECT_GE(Child<QComboBox>(&d, "Drive1")->count(), 2);  // the root and the home folder at least
  }
  // The queue modes start in the queue's folder with its name proposed.
  ChooserDialog open(nullptr, services(), kOpenQueueChooser, inputs());
  // The queue modes open in the queue file's folder, with the queue's file name proposed in the
  // name box.
  EXPECT_EQ(open.folder().toStdString(), dir.path());
  EXPECT_EQ(Child<QLineEdit>(&open, "Text1")->text().toStdString(), "show.qu2");
}

TEST_F(ChooserTest, SoundModePlaysEveryClickedWaveFile) {
  // Sound mode opens in soundPath with "." in the name box and lists only the wave file. Each
  // click plays the file, and Preview plays it once more.
  ChooserDialog d(nullptr, services(), kSoundChooser, inputs());
  d.show();
  EXPECT_EQ(d.folder().toStdString(), pics);
  EXPECT_EQ(Child<QLineEdit>(&d, "Text1")->text(), ".");
  EXPECT_EQ(ListedNames(d), (std::vector<std::string>{"bell.wav"}));
  select(d, {"bell.wav"});
  ASSERT_EQ(sound.requests.size(), 1u);
  EXPECT_EQ(sound.requests[0], pics + "/bell.wav");
  QTest::mouseClick(Child<QPushButton>(&d, "CmdPreview"), Qt::LeftButton);
  EXPECT_EQ(sound.requests.size(), 2u);
  QTest::mouseClick(Child<QPushButton>(&d, "Command1"), Qt::LeftButton);
  EXPECT_EQ(d.result(), pics + "/bell.wav");
}

TEST_F(ChooserTest, QueueFileChooserAnswersOrCancels) {
  DialogQueueFileChooser chooser(nullptr, services());
  // The single shot is queued before choose() runs the dialog's own event loop, so it fires while
  // the dialog is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<ChooserDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Save Queue");
    EXPECT_EQ(d->findChild<QLineEdit*>("Text1")->text(), "Trip.qu2");
    QTest::mouseClick(d->findChild<QPushButton*>("Command1"), Qt::LeftButton);
  });
  // Saving with a proposed name gives the folder joined with that name.
  EXPECT_EQ(chooser.choose(queue::ChooserMode::SaveQueue, pics + "/", "Trip.qu2"), pics + "/Trip.qu2");
  QTimer::singleShot(0, [&] {
    auto* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  // Esc cancels the dialog, and choose() then returns no value.
  EXPECT_EQ(chooser.choose(queue::ChooserMode::SelectRelinkFolder, pics + "/", ""), std::nullopt);
}

// Each dialog's Help button opens the help viewer at that dialog's topic.
TEST_F(ChooserTest, HelpButtonsOpenTheViewerAtTheirDialogsTopic) {
  queueWithPicture(10, 10, {1, 2, 3});
  struct Row {
    const char* dialog;
    const char* button;
    int context;
    std::function<std::unique_ptr<QDialog>(DialogServices)> make;
  };
  // Each chooser row gets a factory that captures its mode and reads inputs() from the fixture
  // when it is called.
  auto chooser = [this](Int16 mode) {
    return [this, mode](DialogServices s) { return std::make_unique<ChooserDialog>(nullptr, s, mode, inputs()); };
  };
  const Row rows[] = {
      {"Add Image", "Command3", kAddImageHelp, chooser(kAddImageChooser)},
      {"Open Queue", "Command3", kQueueFileHelp, chooser(kOpenQueueChooser)},
      {"Save Queue", "Command3", kQueueFileHelp, chooser(kSaveQueueChooser)},
      {"relink folder", "Command3", kRelinkHelp, chooser(kRelinkChooser)},
      {"sound file", "Command3", kSoundFileHelp, chooser(kSoundChooser)},
      {"default resizing", "Command2", kResizeHelp,
       [](DialogServices s) { return std::make_unique<DefaultResizeDialog>(nullptr, s); }},
      {"entry resizing", "Command2", kResizeHelp,
       [](DialogServices s) { return std::make_unique<EntryResizeDialog>(nullptr, s, queue::QueueEntry{}); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dialog);
    // Each row uses a new holder, so existing() shows only the viewer opened by this dialog's
    // click.
    platform::HelpHolder holder(std::string(LUMADEX_BUILD_SUPPORT_DIR) + "/help");
    DialogServices s = services();
    s.help = &holder;
    std::unique_ptr<QDialog> d = r.make(s);
    d->show();
    auto* help = Child<QPushButton>(d.get(), r.button);
    ASSERT_NE(help, nullptr);
    // '&' marks the keyboard mnemonic, so it is removed before the caption is compared.
    EXPECT_EQ(help->text().remove('&'), "Help");
    QTest::mouseClick(help, Qt::LeftButton);
    ASSERT_NE(holder.existing(), nullptr) << "no help viewer";
    const auto topic = platform::TopicForContext(holder.existing()->topics(), r.context);
    ASSERT_TRUE(topic);
    EXPECT_TRUE(holder.existing()->isVisible());
    EXPECT_EQ(holder.existing()->shownTitle(), topic->title);
    // Opening help must leave the dialog open.
    EXPECT_TRUE(d->isVisible()) << "the dialog closed";
    // The viewer is closed before its holder goes out of scope at the end of the row.
    holder.existing()->quit();
  }
}

TEST_F(ImageDialogs, PositionWindowOpensWhereTheSaverShowsAndStoresCornerPlusOne) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The screen size is taken from the real primary screen, so the expected centred position
  // matches where the window can be placed.
  env.screenWidthPx = static_cast<Int16>(screen->geometry().width());
  env.screenHeightPx = static_cast<Int16>(screen->geometry().height());
  const int slot = queueWithPicture(120, 80, {0, 200, 0});
  queue.header.smallMethod = queue.header.largeMethod = 2;
  int hidden = 0, closed = 0;
  PositionWindow* w = OpenPositionDialog(services(), slot, {[&] { ++hidden; }, [&] { ++closed; }});
  ASSERT_NE(w, nullptr);
  // Opening calls the hide callback once and sets positionDialogOpen. The window takes the
  // picture's own size of 120 x 80 and is centred at ((W − 120) / 2, (H − 80) / 2).
  EXPECT_EQ(hidden, 1);
  EXPECT_TRUE(work.positionDialogOpen);
  EXPECT_EQ(w->size(), QSize(120, 80));
  const QPoint origin = PositionWindow::DesktopOrigin();
  EXPECT_EQ(w->pos(), origin + QPoint((env.screenWidthPx - 120) / 2, (env.screenHeightPx - 80) / 2));
  // The instructions in the message window, with its OK button, beside the picture.
  auto* message = dynamic_cast<MessageWindow*>(w->messageWindow());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->label()->text().toStdString(), kPositionInstructions);
  EXPECT_FALSE(message->okButton()->isHidden());
  EXPECT_TRUE(message->isVisible());
  // The instructions window sits beside the picture, and the two frames must not overlap.
  EXPECT_FALSE(message->frameGeometry().intersects(w->frameGeometry()));
  // Previews refuse to prepare meanwhile.
  imaging::Picbuf a, b;
  imaging::PrepareContext prep{env, queue, work, values, a, b, {}, {}, 0, 0, {}};
  // PrepareNextImage declines to prepare a preview while the position window is open.
  EXPECT_FALSE(imaging::PrepareNextImage(prep, slot));

  // A drag to the corner, then Enter: (1, 1).
  QPointer<PositionWindow> alive(w);
  // The top-left corner of the desktop is stored as (1, 1), which is the window's offset from the
  // origin plus one.
  w->move(origin);
  QTest::keyClick(w, Qt::Key_Return);
  EXPECT_TRUE(alive.isNull() || !alive->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(work.positionDialogOpen);
  auto stored = queue::ReadEntryRecord(env.queueFilePath, slot);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->originX, 1);
  EXPECT_EQ(stored->originY, 1);

  // It opens at origin - 1 now; Esc after a move stores nothing.
  w = OpenPositionDialog(services(), slot, {{}, {}});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pos(), origin);
  w->move(origin + QPoint(50, 60));
  QTest::keyClick(w, Qt::Key_Escape);
  QApplication::processEvents();
  stored = queue::ReadEntryRecord(env.queueFilePath, slot);
  EXPECT_EQ(stored->originX, 1);
  EXPECT_EQ(stored->originY, 1);
}

// An entry whose path points at a text file opens no window: the call returns nullptr, a message
// box names the file, and positionDialogOpen stays false.
TEST_F(ImageDialogs, PositionWindowRefusesAForeignFile) {
  const int slot = queueWithPicture(10, 10, {1, 1, 1});
  ASSERT_TRUE(queue::EditEntry(env.queueFilePath, slot, [&](queue::QueueEntry& e) {
    e.path = dir.file("notes.txt");
    return true;
  }));
  EXPECT_EQ(OpenPositionDialog(services(), slot, {}), nullptr);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text, dir.file("notes.txt") + " is not a recognized file type.");
  EXPECT_FALSE(work.positionDialogOpen);
}

}  // namespace
}  // namespace lumadex::config::ui
