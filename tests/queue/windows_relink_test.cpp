// SPDX-License-Identifier: GPL-3.0-or-later
// Relinking a queue brought over from Windows: the folder the missing
// pictures share is offered, and one answer maps the whole queue.
#include "queue/windows_relink.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/text.h"
#include "queue/editing.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "queue_fixture.h"

namespace lumadex::queue {
namespace {

using platform::Answer;
using test::QueueWorld;

// A queue whose entries name the given paths (as a queue copied from
// Windows does), each entry with origin 7, 9 to show what else is kept.
void MakeQueue(QueueWorld& w, const std::vector<std::pair<std::string, std::string>>& pathsAndSounds) {
  // Each entry is added from a local placeholder picture, then rewritten to the given Windows path
  // and sound, and the placeholder is deleted so that nothing the queue names is on disk.
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  for (size_t i = 0; i < pathsAndSounds.size(); ++i) {
    ASSERT_EQ(w.add("local" + std::to_string(i) + ".bmp"), -1);
    ASSERT_TRUE(EditEntry(w.env.queueFilePath, SlotOf(w.state.header, static_cast<int>(i) + 1), [&](QueueEntry& e) {
      e.path = pathsAndSounds[i].first;
      e.soundFile = pathsAndSounds[i].second;
      // A known origin, so later tests can see that relinking changes only the paths.
      e.originX = 7;
      e.originY = 9;
      return true;
    }));
    std::filesystem::remove(w.dir / ("local" + std::to_string(i) + ".bmp"));
  }
}

// Rereads the header and the entry from the file each time, so it sees what RelinkSelected wrote.
QueueEntry Stored(QueueWorld& w, int position) {
  return *ReadEntryRecord(w.env.queueFilePath, SlotOf(*ReadHeaderRecord(w.env.queueFilePath), position));
}

TEST(WindowsRelink, TheSharedFolderIsOfferedOnlyWhenMostPicturesAreMissingWindowsOnes) {
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::optional<std::string> offered;
  };
  const std::vector<Case> cases = {
      {"one drive", {"C:\\My Pictures\\Summer\\a.jpg", "c:\\my pictures\\Winter\\b.jpg"}, "C:\\My Pictures\\"},
      {"one folder", {"D:\\Fotos\\a.jpg", "D:\\Fotos\\b.jpg"}, "D:\\Fotos\\"},
      {"a share", {"\\\\nas\\photos\\x\\a.jpg", "\\\\NAS\\Photos\\x\\b.jpg"}, "\\\\nas\\photos\\x\\"},
      {"two drives", {"C:\\Pics\\a.jpg", "D:\\Pics\\b.jpg"}, std::nullopt},
      {"a missing local one", {"C:\\Pics\\a.jpg", "/gone/b.jpg"}, std::nullopt},
  };
  for (const Case& c : cases) {
    QueueWorld w;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& p : c.paths) entries.push_back({p, ""});
    MakeQueue(w, entries);
    EXPECT_EQ(WindowsFolderToMap(w.ctx), c.offered) << c.what;
  }

  // Half of the pictures there: not offered.
  QueueWorld w;
  MakeQueue(w, {{"C:\\Pics\\a.jpg", ""}});
  // One picture present and one missing is not most, so nothing is offered.
  ASSERT_EQ(w.add("here.bmp"), -1);
  EXPECT_EQ(WindowsFolderToMap(w.ctx), std::nullopt);
}

TEST(WindowsRelink, OneAnswerMapsTheWholeQueueAndLeavesTheMissingAsTheyWere) {
  QueueWorld w;
  for (const char* f : {"pics/Summer/beach.jpg", "pics/Summer/sea.jpg", "pics/Winter/Snow.JPG", "pics/Sounds/Wave.wav"}) {
    std::filesystem::create_directories(std::filesystem::path(w.dir / f).parent_path());
    test::writeText(w.dir / f, "x");
  }
  MakeQueue(w, {{"C:\\My Pictures\\Summer\\BEACH.JPG", ""},
                {"C:\\My Pictures\\Summer\\Sea.jpg", "C:\\My Pictures\\Sounds\\wave.wav"},
                {"C:\\My Pictures\\Winter\\snow.jpg", "C:\\Windows\\Media\\ding.wav"},
                {"C:\\My Pictures\\Summer\\gone.jpg", ""}});
  w.dialogs.answers = {Answer::Yes};
  w.chooser.answers = {w.dir / "pics/"};
  // Only position 1 is selected, yet the answer Yes maps the whole queue under the chosen folder.
  RelinkSelected(w.ctx, {1});
  // Two dialogs: the proposal and the summary.
  ASSERT_EQ(w.dialogs.shown.size(), 2u);
  EXPECT_EQ(w.dialogs.shown[0].text, messages::proposeWindowsMapping("C:\\My Pictures\\"));
  EXPECT_EQ(w.dialogs.shown[1].text, "3 image(s) found and relinked.  1 image(s) are still missing.");
  EXPECT_EQ(trimBlanks(Stored(w, 1).path), w.dir / "pics/Summer/beach.jpg");
  EXPECT_EQ(trimBlanks(Stored(w, 2).path), w.dir / "pics/Summer/sea.jpg");
  // Sound files under the shared Windows folder are mapped too, with the case of the file on disk,
  // while one outside it keeps its Windows path.
  EXPECT_EQ(trimBlanks(Stored(w, 2).soundFile), w.dir / "pics/Sounds/Wave.wav");
  EXPECT_EQ(trimBlanks(Stored(w, 3).path), w.dir / "pics/Winter/Snow.JPG");
  EXPECT_EQ(trimBlanks(Stored(w, 3).soundFile), "C:\\Windows\\Media\\ding.wav");  // not under the folder
  EXPECT_EQ(trimBlanks(Stored(w, 4).path), "C:\\My Pictures\\Summer\\gone.jpg");
  // The origin written by MakeQueue is unchanged in every entry.
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(Stored(w, p).originX, 7) << p;

  // One missing of four: an ordinary relink of the selection now.
  w.chooser.answers = {std::string("/elsewhere/")};
  RelinkSelected(w.ctx, {4});
  EXPECT_EQ(w.dialogs.shown.size(), 2u);
  EXPECT_EQ(trimBlanks(Stored(w, 4).path), "/elsewhere/gone.jpg");
}

TEST(WindowsRelink, NoKeepsTheOrdinaryRelinkOfTheSelection) {
  QueueWorld w;
  MakeQueue(w, {{"C:\\Pics\\a.jpg", ""}, {"C:\\Pics\\b.jpg", ""}});
  w.dialogs.answers = {Answer::No};
  w.chooser.answers = {std::string("/new/")};
  // After No, only the selected entry is relinked, and entry 1 keeps its Windows path.
  RelinkSelected(w.ctx, {2});
  EXPECT_EQ(w.dialogs.shown.size(), 1u);
  EXPECT_EQ(trimBlanks(Stored(w, 1).path), "C:\\Pics\\a.jpg");
  // The new path is the chosen folder plus the part of the Windows path after its last backslash.
  EXPECT_EQ(trimBlanks(Stored(w, 2).path), "/new/b.jpg");  // the Windows name's last part
}

}  // namespace
}  // namespace lumadex::queue
