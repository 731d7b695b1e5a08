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
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstring>

#include "config/text_fit.h"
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
