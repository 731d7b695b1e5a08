// SPDX-License-Identifier: GPL-3.0-or-later
// Queues that follow folders: the walk, the sync rules, the lock shared with
// other editors, and the followed folders in the settings store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "platform/file_store.h"
#include "platform/registry.h"
#include "queue/folder_sync.h"
#include "queue/follow_store.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "queue_fixture.h"

namespace lumadex::queue {
namespace {

namespace fs = std::filesystem;
using test::QueueWorld;
using test::writeText;

// The first bytes of a bitmap are all its probe asks for; a text with a
// picture's extension is not a picture by content.
constexpr const char* kPicture = "BM\x36\0\0\0";
// Text with no picture bytes. It is written under picture and non-picture extensions so the probe
// is tested on content.
constexpr const char* kText = "just some notes";

void picture(const std::string& path) {
  // Missing parent folders are created first, so a case can name a nested path such as
  // pics/a/x.bmp directly.
  fs::create_directories(fs::path(path).parent_path());
  // The length 6 is passed because kPicture holds NUL bytes; a string built from the pointer alone
  // would stop at the first of them.
  writeText(path, std::string(kPicture, 6));
}

// The queue's paths in position order.
std::vector<std::string> queuePaths(const std::string& queuePath) {
  // Gives an empty list when the header can't be read.
  std::vector<std::string> out;
  auto h = ReadHeaderRecord(queuePath);
  if (!h) return out;
  for (int p = 1; p <= h->count; ++p) {
    auto e = ReadEntryRecord(queuePath, SlotOf(*h, p));
    // An unreadable entry shows as "?", so a damaged record still fails the comparison at its
    // position instead of shortening the list. Paths are stored padded with blanks to their field,
    // so they are trimmed before being compared with plain paths.
    out.push_back(e ? trimBlanks(e->path) : "?");
  }
  return out;
}

// Digit runs compare by value and case is ignored. A shorter prefix sorts first, and of two equal
// numbers the one with more leading zeros sorts first ("IMG_002" before "IMG_2").
TEST(NaturalOrder, NumbersCountAndCaseIsIgnored) {
  struct Row {
    const char* a;
    const char* b;
  } rows[] = {{"IMG_2", "IMG_10"}, {"img_1", "IMG_2"}, {"a", "b"},        {"x9", "x10"},
              {"2020-1", "2020-02"}, {"p07", "p8"},   {"abc", "abcd"},   {"IMG_002", "IMG_2"}};
  for (const Row& r : rows) {
    // Each pair is checked both ways, so the order must be strict in both directions.
    EXPECT_TRUE(NaturalLess(r.a, r.b)) << r.a << " < " << r.b;
    EXPECT_FALSE(NaturalLess(r.b, r.a)) << r.b << " !< " << r.a;
  }
  // Equal strings are not less than each other, as a strict ordering for sorting needs.
  EXPECT_FALSE(NaturalLess("same", "same"));
}

// One case of the sync rules: a tree and a queue built in code, a sync, and
// the queue that must come of it. Paths are relative to the scratch folder.
struct SyncCase {
  const char* name;
  std::function<void(QueueWorld&)> setUp;  // builds files and the starting queue
  // Followed folders relative to the scratch folder; the test puts w.dir in front of each one.
  std::vector<std::string> folders;
  bool recursive;
  // Extensions to accept; in these cases an empty list sets no type filter.
  std::vector<std::string> types;
  std::vector<std::string> expectQueue;  // after the sync
  // Expected sizes of the real sync's added and removed lists.
  size_t added, removed;
  // Files that had an accepted extension but failed the content probe.
  int notPictures = 0;
  // Followed folders the sync must report as missing, relative like folders.
  std::vector<std::string> missing = {};
};

// Adds one picture the way the program does. SplitPath fills the state's path parts and AddImage
// then reads them, so the entry is written by the same code a user's addition goes through.
void addEntry(QueueWorld& w, const std::string& rel) {
  const std::string p = w.dir / rel;
  SplitPath(p, w.state.pathParts);
  ASSERT_EQ(AddImage(w.ctx), kAdded) << rel;
}

const SyncCase kCases[] = {
    {"NewPicturesByFolderThenNaturalName",
     [](QueueWorld& w) {
       // Expected order: a folder's own pictures before its subfolders, subfolders by name, and
       // names in natural order with case ignored. So img_1 comes before IMG_2, which comes before
       // IMG_10.
       for (const char* n : {"pics/IMG_10.bmp", "pics/IMG_2.bmp", "pics/img_1.jpg", "pics/b/z.png",
                             "pics/a/y.gif", "pics/a/x.bmp"})
         picture(w.dir / n);
     },
     {"pics"}, true, {},
     {"pics/img_1.jpg", "pics/IMG_2.bmp", "pics/IMG_10.bmp", "pics/a/x.bmp", "pics/a/y.gif", "pics/b/z.png"}, 6, 0},
    {"KeptEntriesKeepTheirPlaceAndOthersStay",
     [](QueueWorld& w) {
       picture(w.dir / "pics/a.bmp");
       picture(w.dir / "pics/b.bmp");
       picture(w.dir / "elsewhere/mine.bmp");
       // One entry lies inside the followed folder and one outside. Both must keep their
       // positions, and the one new picture, a.bmp, is appended after them.
       addEntry(w, "pics/b.bmp");
       addEntry(w, "elsewhere/mine.bmp");
     },
     {"pics"}, false, {}, {"pics/b.bmp", "elsewhere/mine.bmp", "pics/a.bmp"}, 1, 0},
    {"EntriesWhoseFilesAreGoneAreRemoved",
     [](QueueWorld& w) {
       picture(w.dir / "pics/a.bmp");
       picture(w.dir / "pics/gone.bmp");
       picture(w.dir / "elsewhere/gone.bmp");
       // Both pics/gone.bmp at position 1 and elsewhere/gone.bmp outside the followed folder are
       // removed once their files are deleted. So removal looks at every entry, not only those
       // under followed folders.
       addEntry(w, "pics/gone.bmp");
       addEntry(w, "pics/a.bmp");
       addEntry(w, "elsewhere/gone.bmp");
       fs::remove(w.dir / "pics/gone.bmp");
       fs::remove(w.dir / "elsewhere/gone.bmp");
     },
     {"pics"}, false, {}, {"pics/a.bmp"}, 0, 2},
    {"HiddenFilesFoldersAndTrashAreSkipped",
     [](QueueWorld& w) {
       picture(w.dir / "pics/a.bmp");
       // A leading dot hides a file or folder, and trash folders of both naming styles are
       // skipped, even in a recursive walk. Only a.bmp is added.
       picture(w.dir / "pics/.secret.bmp");
       picture(w.dir / "pics/.thumbs/t.bmp");
       picture(w.dir / "pics/.Trash-1000/files/old.bmp");
       picture(w.dir / "pics/$RECYCLE.BIN/old.bmp");
     },
     {"pics"}, true, {}, {"pics/a.bmp"}, 1, 0},
    {"APictureReplacedByAnotherKindOfFileLeaves",
     [](QueueWorld& w) {
       picture(w.dir / "pics/a.jpg");
       picture(w.dir / "pics/b.bmp");
       addEntry(w, "pics/a.jpg");
       addEntry(w, "pics/b.bmp");
       // a.jpg keeps its entry but now holds text, so it is removed. notes.png has a picture
       // extension but text content. readme.txt has picture bytes but a text extension. Since
       // notPictures is 2, readme.txt is neither added nor counted.
       writeText(w.dir / "pics/a.jpg", kText);
       writeText(w.dir / "pics/notes.png", kText);
       writeText(w.dir / "pics/readme.txt", std::string(kPicture, 6));
     },
     {"pics"}, false, {}, {"pics/b.bmp"}, 0, 1, 2},
    {"AFolderThatVanishedKeepsItsEntries",
     [](QueueWorld& w) {
       picture(w.dir / "usb/a.bmp");
       picture(w.dir / "pics/b.bmp");
       addEntry(w, "usb/a.bmp");
       // The usb folder is gone before the sync. Its entry is kept rather than removed as a
       // missing file, and usb is listed in missingFolders, while pics still gets b.bmp.
       fs::remove_all(w.dir / "usb");
     },
     {"usb", "pics"}, false, {}, {"usb/a.bmp", "pics/b.bmp"}, 1, 0, 0, {"usb"}},
    {"LinksAreFollowedOnceAndLoopsEnd",
     [](QueueWorld& w) {
       picture(w.dir / "pics/a.bmp");
       picture(w.dir / "other/o.bmp");
       // Only pics/more leads to a new picture, which is added under the link's path. The loop
       // back to pics, the second name for a.bmp, the self-link and the dangling link add nothing,
       // so added is 2.
       fs::create_directory_symlink(w.dir / "pics", w.dir / "pics/loop");           // back to itself
       fs::create_directory_symlink(w.dir / "other", w.dir / "pics/more");          // a folder elsewhere
       fs::create_symlink(w.dir / "pics/a.bmp", w.dir / "pics/same.bmp");           // a second name
       fs::create_symlink(w.dir / "pics/self.bmp", w.dir / "pics/self.bmp");        // a link to itself
       fs::create_symlink(w.dir / "nowhere.bmp", w.dir / "pics/dangling.bmp");      // to nothing
     },
     {"pics"}, true, {}, {"pics/a.bmp", "pics/more/o.bmp"}, 2, 0},
    {"AFlatSyncLeavesSubFoldersAlone",
     [](QueueWorld& w) {
       picture(w.dir / "pics/a.bmp");
       picture(w.dir / "pics/sub/b.bmp");
       // With recursive off, sub is not walked. Its existing entry still stays because the file
       // exists, and only a.bmp is added.
       addEntry(w, "pics/sub/b.bmp");
     },
     {"pics"}, false, {}, {"pics/sub/b.bmp", "pics/a.bmp"}, 1, 0},
    {"TheTypeFilterTakesEverySpellingAndDropsOthers",
     [](QueueWorld& w) {
       picture(w.dir / "pics/a.jpeg");
       picture(w.dir / "pics/b.JPG");
       picture(w.dir / "pics/c.png");
       // The filter "jpg" accepts .jpeg and upper-case .JPG. The existing c.png entry no longer
       // matches and is removed, giving added 2 and removed 1.
       addEntry(w, "pics/c.png");
     },
     {"pics"}, false, {"jpg"}, {"pics/a.jpeg", "pics/b.JPG"}, 2, 1},
};

class SyncRules : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncRules, QueueFollowsTheFolders) {
  const SyncCase& c = GetParam();
  QueueWorld w;
  // The queue is opened before setUp so that addEntry has a queue file and a loaded header to add
  // to.
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  c.setUp(w);
  FollowRule rule;
  // Folders become absolute under the scratch folder, since the report's lists are compared
  // against absolute paths.
  for (const auto& f : c.folders) rule.folders.push_back(w.dir / f);
  rule.recursive = c.recursive;
  rule.types = c.types;
  const std::vector<std::string> before = queuePaths(w.env.queueFilePath);

  // A dry run tells the same and changes nothing.
  const SyncReport dry = SyncQueue(w.ctx, rule, true);
  EXPECT_EQ(queuePaths(w.env.queueFilePath), before);

  // The real sync must report the same added, removed and kept lists as the dry run, as checked
  // below.
  const SyncReport r = SyncQueue(w.ctx, rule, false);
  ASSERT_TRUE(r.ok) << r.failure;
  std::vector<std::string> expect;
  for (const auto& p : c.expectQueue) expect.push_back(w.dir / p);
  EXPECT_EQ(queuePaths(w.env.queueFilePath), expect);
  // The in-memory header count must match the file, so the sync has to update the loaded state as
  // well as the file.
  EXPECT_EQ(w.state.header.count, static_cast<int>(expect.size()));
  EXPECT_EQ(r.added.size(), c.added);
  EXPECT_EQ(r.removed.size(), c.removed);
  EXPECT_EQ(r.notPictures, c.notPictures);
  std::vector<std::string> missing;
  for (const auto& m : c.missing) missing.push_back(w.dir / m);
  EXPECT_EQ(r.missingFolders, missing);
  EXPECT_EQ(dry.added, r.added);
  EXPECT_EQ(dry.removed, r.removed);
  EXPECT_EQ(dry.kept, r.kept);

  // A second sync changes nothing.
  const SyncReport again = SyncQueue(w.ctx, rule, false);
  EXPECT_TRUE(again.added.empty());
  EXPECT_TRUE(again.removed.empty());
  EXPECT_EQ(queuePaths(w.env.queueFilePath), expect);
}

// Each case runs as its own test, named after its name field.
INSTANTIATE_TEST_SUITE_P(Cases, SyncRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An entry already in the queue must come through a sync byte for byte in its own slot, settings
// and thumbnail included.
TEST(SyncRules, KeptEntriesKeepTheirSettingsAndThumbnail) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  picture(w.dir / "pics/a.bmp");
  addEntry(w, "pics/a.bmp");
  const int slot = SlotOf(w.state.header, 1);
  // Non-default values and a filled thumbnail make any rewrite of the record visible. The lambda
  // returns true so the edit is written.
  ASSERT_TRUE(EditEntry(w.env.queueFilePath, slot, [](QueueEntry& e) {
    e.tiled = -1;
    e.resizeMethod = 1;
    e.infoValid = -1;
    e.thumbnail.fill(0x5a);
    return true;
  }));
  const auto before = ReadEntryRecord(w.env.queueFilePath, slot);
  picture(w.dir / "pics/b.bmp");
  const SyncReport r = SyncQueue(w.ctx, FollowRule{{w.dir / "pics"}, false, {}}, false);
  ASSERT_TRUE(r.ok);
  // Position 1 still maps to the same slot, so the kept entry was neither moved nor rewritten
  // elsewhere.
  EXPECT_EQ(SlotOf(w.state.header, 1), slot);
  EXPECT_EQ(ReadEntryRecord(w.env.queueFilePath, slot), before);
  // The new entry takes the queue's defaults.
  const auto added = ReadEntryRecord(w.env.queueFilePath, SlotOf(w.state.header, 2));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->resizeMethod, 3);
  EXPECT_EQ(added->fixedWidth, 640);
  EXPECT_EQ(added->infoValid, 0);
}

// Writes a queue of `count` entries that all name `file`, in one go.
void writeFullQueue(const std::string& path, int count, const std::string& file) {
  // Slots are taken one per position, with the count raised first. On a fresh free stack, slot s
  // then holds position s, so records can be appended in slot order.
  QueueHeader h;
  InitQueueHeader(h);
  for (int p = 1; p <= count; ++p) {
    h.count = static_cast<Int16>(p);
    TakeFreeSlot(h, p);
  }
  QueueEntry e;
  e.path = file;
  // The reserved text fields are filled with blanks up to their field sizes before encoding.
  e.soundFile.assign(layout::entry::SoundFile.size, ' ');
  e.entryReserve.assign(layout::entry::EntryReserve.size, ' ');
  std::vector<std::uint8_t> bytes = EncodeHeader(h);
  std::vector<std::uint8_t> entry = EncodeEntry(e);
  // Padding each record to a full record puts the next one at its slot's offset.
  entry.resize(layout::kEntryRecordSize, 0);
  for (int s = 1; s <= count; ++s) bytes.insert(bytes.end(), entry.begin(), entry.end());
  test::writeFile(path, bytes);
}

TEST(SyncRules, TheLimitIsHonouredAndWhatDidNotFitIsNamed) {
  QueueWorld w;
  picture(w.dir / "keep.bmp");
  // keep.bmp is created first so the sync does not remove the filler entries as gone. Two slots
  // remain free.
  writeFullQueue(w.env.queueFilePath, kMaxEntries - 2, w.dir / "keep.bmp");
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  for (int i = 1; i <= 5; ++i) picture(w.dir / ("pics/p" + std::to_string(i) + ".bmp"));
  const SyncReport r = SyncQueue(w.ctx, FollowRule{{w.dir / "pics"}, false, {}}, false);
  ASSERT_TRUE(r.ok);
  // Of five new pictures, only the first two in natural order fit. The other three are named in
  // notFitted, and the count stops at kMaxEntries.
  EXPECT_EQ(r.added, (std::vector<std::string>{w.dir / "pics/p1.bmp", w.dir / "pics/p2.bmp"}));
  EXPECT_EQ(r.notFitted,
            (std::vector<std::string>{w.dir / "pics/p3.bmp", w.dir / "pics/p4.bmp", w.dir / "pics/p5.bmp"}));
  EXPECT_EQ(ReadHeaderRecord(w.env.queueFilePath)->count, kMaxEntries);
}

// Another editor adds pictures from elsewhere while a long sync runs: both
// sets end up in the queue, none twice.
TEST(SyncRules, AParallelAddLosesNothing) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  constexpr int kPictures = 900;
  // 900 pictures spread over folders f0 to f8, 100 each, so the recursive sync runs long enough
  // for the other editor to act during it.
  for (int i = 0; i < kPictures; ++i) picture(w.dir / ("pics/f" + std::to_string(i / 100) + "/p" + std::to_string(i) + ".bmp"));
  std::atomic<bool> syncing{true};
  SyncReport r;
  std::thread sync([&] {
    r = SyncQueue(w.ctx, FollowRule{{w.dir / "pics"}, true, {}}, false);
    syncing = false;
  });
  // A second world on the same queue file acts as another editor with its own loaded state.
  QueueWorld other;
  other.env.queueFilePath = w.env.queueFilePath;
  ASSERT_TRUE(OpenCurrentQueue(other.ctx));
  std::vector<std::string> theirs;
  // Additions continue while the sync runs, with at least 20 in all. The pictures sit in the other
  // world's own folder, outside the followed one, and must all still be held afterwards.
  for (int i = 0; syncing || i < 20; ++i) {
    const std::string p = other.dir / ("x" + std::to_string(i) + ".bmp");
    picture(p);
    SplitPath(p, other.state.pathParts);
    ASSERT_EQ(AddImage(other.ctx), kAdded);
    theirs.push_back(p);
  }
  sync.join();
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(r.added.size(), static_cast<size_t>(kPictures));
  const auto paths = queuePaths(w.env.queueFilePath);
  // The total and the set size together show that nothing was lost and nothing entered twice.
  EXPECT_EQ(paths.size(), kPictures + theirs.size());
  std::set<std::string> held(paths.begin(), paths.end());
  EXPECT_EQ(held.size(), paths.size());
  for (const auto& p : theirs) EXPECT_TRUE(held.count(p)) << p;
  for (const auto& p : r.added) EXPECT_TRUE(held.count(p)) << p;
}

TEST(FollowStore, RemembersForgetsAndSurvivesTheFile) {
  test::TempDir d;
  Environment env;
  const std::string storePath = d / "user.reg";
  // A non-ASCII folder name with a space, plus a type list, checks that the values come back from
  // the store's file as written.
  const FollowRule rule{{"/home/u/Pictures", "/media/ü photos"}, true, {"jpg", "png"}};
  const FollowRule flat{{"/srv/pics"}, false, {}};
  {
    platform::FileRegistryStore user(storePath, "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    EXPECT_FALSE(ReadFollowedFolders(reg, env, "/q/a.qu2"));
    ASSERT_TRUE(WriteFollowedFolders(reg, env, "/q/a.qu2", rule));
    ASSERT_TRUE(WriteFollowedFolders(reg, env, "/q/b.qu2", flat));
  }
  platform::FileRegistryStore user(storePath, "HKEY_CURRENT_USER");
  platform::MemoryRegistryStore machine;
  platform::Registry reg{user, machine};
  EXPECT_EQ(ReadFollowedFolders(reg, env, "/q/a.qu2"), rule);
  EXPECT_EQ(ReadFollowedFolders(reg, env, "/q/b.qu2"), flat);
  // Writing an empty rule forgets the queue's folders, and the other queue's rule is left as it
  // was.
  ASSERT_TRUE(WriteFollowedFolders(reg, env, "/q/a.qu2", FollowRule{}));
  EXPECT_FALSE(ReadFollowedFolders(reg, env, "/q/a.qu2"));
  EXPECT_EQ(ReadFollowedFolders(reg, env, "/q/b.qu2"), flat);
  // ParseTypes trims blanks, lowercases, drops a leading dot and skips empty items.
  EXPECT_EQ(ParseTypes(" JPG,.png,,gif "), (std::vector<std::string>{"jpg", "png", "gif"}));
}

}  // namespace
}  // namespace lumadex::queue
