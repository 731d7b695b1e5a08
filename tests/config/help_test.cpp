// SPDX-License-Identifier: GPL-3.0-or-later
// The help: the table of topics, the pages installed with the support
// files (every dialog's context number opens a page of its own, every link
// leads somewhere), and the viewer's tabs as the configuration window uses
// them.
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>
#include <vector>

#include "config/help_contexts.h"
#include "platform/help_viewer.h"

namespace lumadex::platform {
namespace {

// One QApplication serves the whole test process: it is built on the first call and never deleted.
// argc and argv are static because Qt keeps referring to them for as long as the application
// object lives.
QApplication& App() {
  static int argc = 1;
  static char name[] = "help_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The support folder is fixed when the build is made, through LUMADEX_BUILD_SUPPORT_DIR.
std::string HelpFolder() {
  return std::string(LUMADEX_BUILD_SUPPORT_DIR) + "/help";
}

// A file that cannot be opened gives an empty string, since the failed stream yields no
// characters.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Index lines take the form "context|file|title|keywords" with the keywords split at commas. A
// comment line, a blank line, a context that is not a number and an empty title are all skipped,
// and a CRLF ending is accepted. The topic with context 0 stays in the list, yet
// TopicForContext(0) finds nothing.
TEST(HelpIndex, ParsesTopicsAndSkipsWhatIsNotOne) {
  auto topics = ParseHelpIndex(
      "# comment\n"
      "12|thumbs.html|The browser|thumbnails, browser\r\n"
      "\n"
      "x|bad.html|Not a number\n"
      "3|missing-title.html|\n"
      "0|intro.html|Welcome\n");
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].context, 12);
  EXPECT_EQ(topics[0].file, "thumbs.html");
  EXPECT_EQ(topics[0].keywords, (std::vector<std::string>{"thumbnails", "browser"}));
  EXPECT_EQ(topics[1].title, "Welcome");
  EXPECT_EQ(TopicForContext(topics, 12)->file, "thumbs.html");
  EXPECT_FALSE(TopicForContext(topics, 0));
  EXPECT_FALSE(TopicForContext(topics, 99));
}

// Each topic's page must exist, exceed 300 bytes, carry its title as an h1 and appear only once in
// the index. The pattern stops at '#', so "page.html#part" is checked as "page.html" and a bare
// "#part" link is not checked at all.
TEST(HelpPages, EveryTopicAndEveryLinkIsThere) {
  const auto topics = ParseHelpIndex(Read(HelpFolder() + "/" + kHelpIndexFile));
  ASSERT_GE(topics.size(), 10u) << HelpFolder();
  std::set<std::string> files;
  for (const HelpTopic& t : topics) {
    const std::string page = Read(HelpFolder() + "/" + t.file);
    EXPECT_GT(page.size(), 300u) << t.file;
    EXPECT_NE(page.find("<h1>" + t.title + "</h1>"), std::string::npos) << t.file;
    EXPECT_TRUE(files.insert(t.file).second) << t.file << " listed twice";
    QRegularExpression href("href=\"([^\"#]+)\"");
    for (auto m = href.globalMatch(QString::fromStdString(page)); m.hasNext();) {
      const std::string target = m.next().captured(1).toStdString();
      EXPECT_TRUE(std::filesystem::exists(HelpFolder() + "/" + target)) << t.file << " links to " << target;
    }
  }
}

// The application object must exist before any widget is built.
class HelpViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
};

// Each context number in kHelpContexts must open a page of over 200 characters under a title that
// no other context shows. An unknown number fails and leaves the first tab current.
TEST_F(HelpViewerTest, EveryContextNumberOpensANonEmptyTopicOfItsOwn) {
  HelpViewer viewer(HelpFolder());
  std::set<std::string> titles;
  for (int context : config::kHelpContexts) {
    EXPECT_TRUE(viewer.showContext(context)) << context;
    EXPECT_GT(viewer.page()->toPlainText().size(), 200) << context;
    EXPECT_TRUE(titles.insert(viewer.shownTitle()).second) << context << " shares its topic";
  }
  EXPECT_FALSE(viewer.showContext(999));
  EXPECT_EQ(viewer.tabs()->currentIndex(), 0);
}

// showTopics(true) always moves to the contents tab; showTopics(false) keeps whichever tab the
// user chose last.
TEST_F(HelpViewerTest, TopicsOpenOnContentsFirstAndOnTheLastTabLater) {
  HelpViewer viewer(HelpFolder());
  viewer.showTopics(true);
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_EQ(viewer.tabs()->currentIndex(), 0);
  viewer.tabs()->setCurrentIndex(1);
  viewer.showTopics(false);
  EXPECT_EQ(viewer.tabs()->currentIndex(), 1);
  viewer.quit();
  EXPECT_FALSE(viewer.isVisible());
}

// Typing in the filter narrows the index, and activating its first item opens the matching topic.
TEST_F(HelpViewerTest, IndexFindsTopicsByTheirWords) {
  HelpViewer viewer(HelpFolder());
  auto* filter = viewer.findChild<QLineEdit*>("helpIndexFilter");
  auto* index = viewer.findChild<QListWidget*>("helpIndex");
  ASSERT_TRUE(filter && index);
  filter->setText("gamma");
  ASSERT_GT(index->count(), 0);
  emit index->itemActivated(index->item(0));
  EXPECT_EQ(viewer.shownTitle(), "Correcting screen gamma");
}

// A help folder of three small pages made in the test: the first links to
// the second, and two topics share a word in different letter cases.
class SmallHelp : public HelpViewerTest {
 protected:
  // Two topics use context 0 and one uses context 5. "Zebra" and "zebra", and "add image" and "Add
  // Image", are the same words in different letter cases.
  void SetUp() override {
    HelpViewerTest::SetUp();
    auto page = [this](const char* name, const std::string& body) {
      std::ofstream(dir + "/" + name) << "<html><body>" << body << "</body></html>";
    };
    std::filesystem::create_directories(dir);
    page("a.html", "<p>First page. <a href=\"b.html\">On to the second</a></p>");
    page("b.html", "<p>Second page.</p>");
    page("c.html", "<p>Third page.</p>");
    std::ofstream(dir + "/topics.lst") << "0|a.html|Apples|Zebra, add image\n"
                                          "5|b.html|bananas|Add Image, apple pie\n"
                                          "0|c.html|Cherries|zebra\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The process id in the folder name keeps test runs that happen at the same time apart.
  std::string dir = std::filesystem::temp_directory_path() / ("lumadex-help-" + std::to_string(::getpid()));
};

// Words are merged whatever their case, and the spelling seen first in topics.lst is the one kept
// ("add image", "Zebra"). Titles are index entries too. "apple pie" sorts before "Apples" because
// a blank comes before 's'. Row 2 is "    bananas", listed under "add image".
TEST_F(SmallHelp, IndexHasEachWordOnceInAlphabeticalOrderWhateverTheCase) {
  HelpViewer viewer(dir);
  auto* index = viewer.findChild<QListWidget*>("helpIndex");
  ASSERT_NE(index, nullptr);
  std::vector<std::string> shown;
  for (int i = 0; i < index->count(); ++i) shown.push_back(index->item(i)->text().toStdString());
  // A word of two topics is followed by their titles, indented.
  const std::vector<std::string> expected = {"add image", "    Apples", "    bananas", "apple pie", "Apples",
                                             "bananas", "Cherries", "Zebra", "    Apples", "    Cherries"};
  EXPECT_EQ(shown, expected);
  emit index->itemActivated(index->item(2));
  EXPECT_EQ(viewer.shownTitle(), "bananas");
}

// Visited pages form a history. The expected steps are Apples, bananas and Cherries; opening
// context 5 while bananas is already shown adds no step of its own, so two presses of Back reach
// Apples.
TEST_F(SmallHelp, BackAndForwardWalkThePagesAndTheContentsFollow) {
  HelpViewer viewer(dir);
  auto* contents = viewer.findChild<QListWidget*>("helpContents");
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(viewer.shownTitle(), "Apples");
  EXPECT_FALSE(viewer.backButton()->isEnabled());
  // A link on the page: the contents mark the topic it leads to.
  viewer.page()->setSource(QUrl::fromLocalFile(QString::fromStdString(dir + "/b.html")));
  EXPECT_EQ(viewer.shownTitle(), "bananas");
  EXPECT_EQ(contents->currentRow(), 1);
  ASSERT_TRUE(viewer.showContext(5));
  contents->setCurrentRow(2);
  EXPECT_EQ(viewer.shownTitle(), "Cherries");
  ASSERT_TRUE(viewer.backButton()->isEnabled());
  viewer.backButton()->click();
  EXPECT_EQ(viewer.shownTitle(), "bananas");
  EXPECT_EQ(contents->currentRow(), 1);
  viewer.backButton()->click();
  EXPECT_EQ(viewer.shownTitle(), "Apples");
  EXPECT_EQ(contents->currentRow(), 0);
  EXPECT_FALSE(viewer.backButton()->isEnabled());
  ASSERT_TRUE(viewer.forwardButton()->isEnabled());
  viewer.forwardButton()->click();
  EXPECT_EQ(viewer.shownTitle(), "bananas");
  EXPECT_TRUE(viewer.page()->toPlainText().contains("Second page"));
}

// Help opened from a dialog shown modally (the dialogs' Help buttons and F1)
// takes clicks while the dialog is open, and stays open after it closes.
TEST_F(HelpViewerTest, HelpOpenedFromAModalDialogTakesClicksWhileTheDialogIsOpen) {
  // A viewer opened while an application-modal dialog is up takes that dialog as its owner, so it
  // still receives input. Hiding the dialog releases the viewer, which stays visible with no
  // parent.
  HelpViewer viewer(HelpFolder());
  ASSERT_GE(viewer.topics().size(), 2u);
  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  ASSERT_TRUE(viewer.showContext(config::kGammaHelp));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  const std::string gamma = viewer.shownTitle();
  EXPECT_EQ(viewer.owner(), &dialog);
  // A real click (through the window system, where modality applies) on the
  // second contents row.
  auto* contents = viewer.findChild<QListWidget*>("helpContents");
  ASSERT_NE(contents, nullptr);
  // The row to click is any topic other than the gamma one: row 1, or row 2 when row 1 holds the
  // gamma topic.
  const int other = viewer.topics()[1].title == gamma ? 2 : 1;
  const QRect row = contents->visualItemRect(contents->item(other));
  const QPoint at = contents->viewport()->mapTo(&viewer, row.center());
  // The click is sent through the window handle so that it passes the window system's modality
  // check, as a user's click would.
  QTest::mouseClick(viewer.windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(viewer.shownTitle(), viewer.topics()[static_cast<size_t>(other)].title);
  dialog.hide();
  EXPECT_EQ(viewer.owner(), nullptr);
  EXPECT_EQ(viewer.parentWidget(), nullptr);
  EXPECT_TRUE(viewer.isVisible());
}

// With no help folder there are no topics, and the page text contains "not installed".
TEST_F(HelpViewerTest, MissingHelpSaysWhereItBelongs) {
  HelpViewer viewer("/nonexistent/help");
  EXPECT_TRUE(viewer.topics().empty());
  EXPECT_TRUE(viewer.page()->toPlainText().contains("not installed"));
}

}  // namespace
}  // namespace lumadex::platform
