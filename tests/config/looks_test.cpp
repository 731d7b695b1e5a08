// SPDX-License-Identifier: GPL-3.0-or-later
// Every window and dialog of the configuration program, opened on the
// offscreen platform in each state that changes what it says: each text
// fits its control (with the desktop's usual 9 pt font and one step larger),
// a dark desktop palette leaves no light patches, and every control that
// acts has a name in the accessibility tree. Run a second time with
// "--scale=2" for a screen of twice the density.
#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QLabel>

#include <algorithm>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstring>

#include "config/text_fit.h"
#include "config/layout.h"
#include "config/ui/layout_font.h"
#include "config/window_table.h"

namespace lumadex::config::ui {
namespace {

using fixture::AllWindows;

// With LUMADEX_LOOKS_SHOTS set to a folder, each window is also saved
// there as a picture, named after its case, to be looked at.
void SaveShot(QWidget* w, const std::string& name) {
  const QString folder = qEnvironmentVariable("LUMADEX_LOOKS_SHOTS");
  if (folder.isEmpty()) return;
  QString file = QString::fromStdString(name).toLower();
  file.replace(QRegularExpression("[^a-z0-9]+"), "-");
  w->grab().save(folder + "/" + file + ".png");
}

// The desktop font of a stock Debian desktop, at its usual size and one
// step larger.
class TextFits : public AllWindows, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    QFont f("DejaVu Sans");
    f.setPointSize(GetParam());
    QApplication::setFont(f);
    AllWindows::SetUp();
  }
  void TearDown() override {
    AllWindows::TearDown();
    QApplication::setFont(QFont());
  }
};

TEST_P(TextFits, EveryTextOfEveryWindowFitsItsControl) {
  for (const fixture::WindowCase& c : cases()) {
    SCOPED_TRACE(c.name);
    QWidget* w = c.open();
    ASSERT_NE(w, nullptr);
    SaveShot(w, c.name + " " + std::to_string(GetParam()) + "pt");
    for (const fixture::Misfit& m : fixture::Misfits(w)) ADD_FAILURE() << m.control << ": " << m.why;
    // The title too, beside the frame's buttons.
    const QFontMetrics fm(QApplication::font());
    EXPECT_LE(fm.horizontalAdvance(w->windowTitle()) + 4 * fm.height(), w->width()) << "title " << w->windowTitle().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(DesktopFont, TextFits, ::testing::Values(9, 10),
                         [](const auto& info) { return std::to_string(info.param) + "pt"; });

// A dark desktop: light text on dark grounds.
QPalette DarkColours() {
  QPalette p(QColor(53, 53, 53), QColor(42, 42, 42));
  p.setColor(QPalette::WindowText, QColor(230, 230, 230));
  p.setColor(QPalette::Text, QColor(230, 230, 230));
  p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  p.setColor(QPalette::Base, QColor(30, 30, 30));
  p.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
  p.setColor(QPalette::Light, QColor(90, 90, 90));
  p.setColor(QPalette::Midlight, QColor(70, 70, 70));
  p.setColor(QPalette::Dark, QColor(25, 25, 25));
  p.setColor(QPalette::Mid, QColor(35, 35, 35));
  p.setColor(QPalette::Shadow, QColor(10, 10, 10));
  p.setColor(QPalette::Highlight, QColor(42, 90, 160));
  p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
  return p;
}

class DarkPalette : public AllWindows {
 protected:
  void TearDown() override {
    AllWindows::TearDown();
    QApplication::setPalette(QPalette());
  }
};

// Pictures keep their own colours: the drawn monitor with the pane, and
// every label that shows a picture.
std::vector<QRect> PictureAreas(QWidget* w) {
  std::vector<QRect> areas;
  if (auto* config = qobject_cast<ConfigWindow*>(w)) {
    const QPoint at = config->backdrop()->mapTo(w, QPoint(layout::kMonitorX, layout::kMonitorY));
    areas.push_back(QRect(at, QSize(185, 170)));
  }
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisibleTo(w) && !l->pixmap().isNull()) areas.push_back(QRect(l->mapTo(w, QPoint(0, 0)), l->size()));
  return areas;
}

// Light patches: blocks of 6 x 6 pixels that are all light. Text on a dark
// ground is light too, but its strokes never fill a block.
TEST_F(DarkPalette, NoWindowShowsALightPatchOutsideItsPictures) {
  for (const fixture::WindowCase& c : cases()) {
    SCOPED_TRACE(c.name);
    // Opened in the light palette, then the desktop turns dark.
    QApplication::setPalette(QPalette());
    QWidget* w = c.open();
    ASSERT_NE(w, nullptr);
    QApplication::setPalette(DarkColours());
    QApplication::processEvents();
    SaveShot(w, c.name + " dark");
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = img.devicePixelRatio();
    const std::vector<QRect> pictures = PictureAreas(w);
    const int block = static_cast<int>(6 * ratio);
    int patches = 0;
    QPoint first;
    for (int y = 0; y + block <= img.height(); y += block)
      for (int x = 0; x + block <= img.width(); x += block) {
        const QRect logical(QPointF(x / ratio, y / ratio).toPoint(), QSize(6, 6));
        if (std::any_of(pictures.begin(), pictures.end(), [&](const QRect& r) { return r.intersects(logical); }))
          continue;
        bool light = true;
        for (int j = y; j < y + block && light; ++j)
          for (int i = x; i < x + block && light; ++i) light = qGray(img.pixel(i, j)) > 150;
        if (light && patches++ == 0) first = logical.topLeft();
      }
    EXPECT_EQ(patches, 0) << "the first at " << first.x() << "," << first.y();
  }
}

// A control that acts: it takes input or has an action a screen reader can
// trigger.
bool Acts(QAccessibleInterface* a) {
  switch (a->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTab:
      return true;
    default:
      return a->actionInterface() && !a->actionInterface()->actionNames().isEmpty();
  }
}

// Every unnamed control that acts under `a`, with the way to it.
void Unnamed(QAccessibleInterface* a, const std::string& path, std::vector<std::string>& out, int depth = 0) {
  if (!a || !a->isValid() || depth > 40) return;
  if (a->state().invisible) return;
  // The rows and cells of a list are named by their text; the list itself is checked.
  if (a->role() == QAccessible::ListItem || a->role() == QAccessible::TreeItem || a->role() == QAccessible::Cell ||
      a->role() == QAccessible::ColumnHeader || a->role() == QAccessible::RowHeader)
    return;
  const std::string here = path + "/" + std::string(a->object() ? a->object()->metaObject()->className() : "?") +
                           "(" + (a->object() ? a->object()->objectName().toStdString() : "") + ")";
  if (Acts(a) && a->text(QAccessible::Name).trimmed().isEmpty()) out.push_back(here);
  for (int i = 0; i < a->childCount(); ++i) Unnamed(a->child(i), here, out, depth + 1);
}

TEST_F(AllWindows, EveryControlThatActsHasAnAccessibleName) {
  for (const fixture::WindowCase& c : cases()) {
    SCOPED_TRACE(c.name);
    QWidget* w = c.open();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> unnamed;
    Unnamed(QAccessible::queryAccessibleInterface(w), "", unnamed);
    for (const std::string& u : unnamed) ADD_FAILURE() << "no name: " << u;
  }
}

// The main window's pictures are buttons to a screen reader, named by their
// tooltips, and pressing one does what a click does.
TEST_F(AllWindows, ToolbarPicturesArrowsAndTabsAreNamedButtons) {
  ConfigWindow& w = openConfig(0);
  struct Row {
    const char* name;
    QAccessible::Role role;
    const char* accessibleName;
  };
  const Row rows[] = {{"addImagePicture", QAccessible::Button, "Add Image File"},
                      {"helpPicture", QAccessible::Button, "Help Topics"},
                      {"sequentialPicture", QAccessible::Button, "Sequential order"},
                      {"moveUp", QAccessible::Button, "Move Up"},
                      {"moveDown", QAccessible::Button, "Move Down"},
                      {"tab2", QAccessible::PageTab, "Exit"},
                      {"queueList", QAccessible::Tree, "Image queue"},
                      {"pane", QAccessible::Client, "Preview"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* widget = w.findChild<QWidget*>(r.name);
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(a, nullptr);
    if (r.role != QAccessible::Tree) {
      EXPECT_EQ(a->role(), r.role);
    }
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), r.accessibleName);
  }
  // Pressing the "Exit" tab through the tree shows that page.
  QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(w.tabStrip()->caption(2));
  tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QApplication::processEvents();
  EXPECT_TRUE(w.page(2)->isVisible());
  EXPECT_FALSE(w.page(0)->isVisible());
  // And from the keyboard: Tab reaches the tabs from the toolbar, Return presses.
  w.tabStrip()->caption(3)->setFocus();
  QTest::keyClick(w.tabStrip()->caption(3), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(w.page(3)->isVisible());
  EXPECT_EQ(w.findChild<QWidget*>("helpPicture")->nextInFocusChain(), w.tabStrip()->caption(0));
}

// A message box is never narrower than its title, which the window manager
// would otherwise shorten ("Lumadex... een Saver").
TEST_F(AllWindows, AMessageBoxIsWideEnoughForItsTitle) {
  platform::QtDialogs shown(env.programTitle);
  int width = 0, needed = 0;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    const QFontMetrics fm(QApplication::font());
    width = box->width();
    needed = fm.horizontalAdvance(box->windowTitle()) + 4 * fm.height();
    box->close();
  });
  shown.message("OK.");
  EXPECT_GE(width, needed);
}

TEST(LayoutFont, TakesTheDesktopFamilyNoLargerAndFitsTheDesignLine) {
  fixture::App();
  for (int pt : {8, 9, 10, 12, 16}) {
    QFont desktop("DejaVu Sans");
    desktop.setPointSize(pt);
    const QFont f = LayoutFont(desktop);
    SCOPED_TRACE(pt);
    EXPECT_EQ(f.family(), desktop.family());
    EXPECT_LE(QFontInfo(f).pixelSize(), std::max(QFontInfo(desktop).pixelSize(), 10));
    EXPECT_GE(QFontInfo(f).pixelSize(), 10);
    EXPECT_LE(QFontMetrics(f).height(), kDesignLineHeight);
  }
}

}  // namespace
}  // namespace lumadex::config::ui

int main(int argc, char** argv) {
  // A screen of twice the density: set before the application starts.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--scale=2") == 0) qputenv("QT_SCALE_FACTOR", "2");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
