// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, creating, converting and changing queues, with scripted answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/bytes.h"
#include "common/text.h"
#include "queue/header_repair.h"
#include "queue/editing.h"
#include "queue/lifecycle.h"
#include "queue/messages.h"
#include "queue/record_file.h"
#include "queue/record_io.h"
#include "queue_fixture.h"

namespace lumadex::queue {
namespace {

using platform::Answer;
using test::QueueWorld;
using test::readFile;
using test::writeFile;

const char* kCorrupted =
    "Your Queue file has been corrupted.  Recommended action: Use the Clear Queue option in the File Menu, then "
    "rebuild the queue.  Continuing may cause other errors.";

// Writes only the 25600-byte header, so the file holds no entry records.
void writeHeader(const std::string& path, const QueueHeader& h) { writeFile(path, EncodeHeader(h)); }

QueueHeader emptyHeader() {
  QueueHeader h;
  InitQueueHeader(h);
  return h;
}

TEST(OpenCurrentQueue, MissingFileBecomesAnEmptyQueueSizedToTheScreen) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  // A missing file becomes a bare 25600-byte header. Its image folder is empty, so the state falls
  // back to the home folder, and the label names the queue without its extension.
  EXPECT_EQ(readFile(w.env.queueFilePath).size(), 25600u);
  const QueueHeader& h = w.state.header;
  EXPECT_EQ(h.count, 0);
  EXPECT_EQ(h.freeCount, 6000);
  EXPECT_EQ(h.smallWidth, 640);
  EXPECT_EQ(h.largeHeight, 480);
  EXPECT_EQ(h.thresholdWidth, 320);
  EXPECT_EQ(h.thresholdHeight, 240);
  EXPECT_EQ(w.state.imageFolder, w.dir.path());  // empty folder -> the home folder
  EXPECT_TRUE(w.dialogs.shown.empty());
  EXPECT_FALSE(w.state.fileBusy);
  ASSERT_FALSE(w.observer.labels.empty());
  EXPECT_EQ(w.observer.labels.back(), "Queue: q (0 Files)");
}

TEST(OpenCurrentQueue, FileWithoutASignatureIsReplacedWithoutAsking) {
  QueueWorld w;
  // 30000 bytes with a wrong signature. The header is rewritten in place and the bytes past 25600
  // stay, so the size is unchanged.
  std::vector<std::uint8_t> junk(30000, 'Z');
  junk[0] = 'A';
  junk[1] = 'B';
  junk[2] = 'C';
  writeFile(w.env.queueFilePath, junk);
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  const auto b = readFile(w.env.queueFilePath);
  ASSERT_EQ(b.size(), 30000u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "QU2");
  EXPECT_EQ(b[25600], 'Z');  // bytes past the header stay
  // What was there is kept beside it, and the user is told where.
  int copies = 0;
  std::string copy;
  for (const auto& f : std::filesystem::directory_iterator(w.dir.path()))
    if (f.path().filename().string().rfind("q.qu2.damaged-", 0) == 0) {
      ++copies;
      copy = f.path().string();
      EXPECT_EQ(readFile(copy), junk);
    }
  EXPECT_EQ(copies, 1);
  ASSERT_EQ(w.dialogs.messages().size(), 1u);
  EXPECT_NE(w.dialogs.messages()[0].find(" kept as " + copy + "."), std::string::npos) << w.dialogs.messages()[0];
}

TEST(OpenCurrentQueue, RepairsPositionStartWithFirstAndGrowsShownFlags) {
  QueueWorld w;
  QueueHeader h = emptyHeader();
  // Five entries with position 9: the open brings the position back to the count, 5, and clears
  // start-with-first. The shown flags grow to cover the queue, all cleared.
  for (int p = 1; p <= 5; ++p) {
    h.count = static_cast<Int16>(p);
    TakeFreeSlot(h, p);
  }
  h.position = 9;
  h.startWithFirst = 1;
  writeHeader(w.env.queueFilePath, h);
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  EXPECT_EQ(w.state.header.position, 5);
  EXPECT_EQ(w.state.currentPosition, 5);
  EXPECT_EQ(w.state.header.startWithFirst, 0);
  EXPECT_EQ(w.state.shownUpperBound(), 105);
  for (Int16 f : w.state.shownFlags) EXPECT_EQ(f, 0);
}

TEST(OpenCurrentQueue, DamagedFreeStackIsRebuiltInMemoryOnly) {
  QueueWorld w;
  QueueHeader h = emptyHeader();
  h.count = 2;
  TakeFreeSlot(h, 1);
  TakeFreeSlot(h, 2);
  // The header claims all 6000 slots are free while two are taken. The open rebuilds the stack to
  // 5998 free in memory and writes nothing back.
  h.freeCount = 6000;  // says every slot is free
  writeHeader(w.env.queueFilePath, h);
  const auto before = readFile(w.env.queueFilePath);
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  EXPECT_TRUE(CheckSlots(w.state.header).ok());
  EXPECT_EQ(w.state.header.freeCount, 5998);
  EXPECT_EQ(readFile(w.env.queueFilePath), before);
}

TEST(OpenCurrentQueue, RefusesWhileBusyAndLeavesTheFlagUp) {
  QueueWorld w;
  // An open refused for a busy file leaves the flag as it found it and creates no file. ReadEntry
  // refuses as well.
  w.state.fileBusy = true;
  EXPECT_FALSE(OpenCurrentQueue(w.ctx));
  EXPECT_TRUE(w.state.fileBusy);
  EXPECT_FALSE(std::filesystem::exists(w.env.queueFilePath));
  EXPECT_FALSE(ReadEntry(w.state, w.env.queueFilePath, 1));
}

TEST(OpenCurrentQueue, ShortQueueFileIsReportedCorruptOncePerRun) {
  QueueWorld w;
  // The text carries the signature but is far shorter than a header. The open still succeeds, and
  // corruptionReported keeps the second open from showing the message again.
  test::writeText(w.env.queueFilePath, "QU2 and not much more");
  EXPECT_TRUE(OpenCurrentQueue(w.ctx));
  EXPECT_TRUE(OpenCurrentQueue(w.ctx));
  // The message also names the copy of the damaged file.
  ASSERT_EQ(w.dialogs.messages().size(), 1u);
  // rfind with position 0 checks that the message starts with the given text; the copy's name ends
  // in a suffix not known beforehand.
  EXPECT_EQ(w.dialogs.messages()[0].rfind(std::string(kCorrupted) + "  The damaged file was kept as " +
                                              w.env.queueFilePath + ".damaged-",
                                          0),
            0u)
      << w.dialogs.messages()[0];
  EXPECT_TRUE(w.state.corruptionReported);
}

// A queue of three entries written through the program.
void threeEntries(QueueWorld& w) {
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) ASSERT_EQ(w.add(n), kAdded);
}

// Holds an exclusive lock over the header from another open of the file, as
// another process would, for `hold`.
class HeldHeader {
 public:
  HeldHeader(const std::string& path, std::chrono::milliseconds hold) {
    // The lock is an open-file-description lock, so it conflicts with locks taken through the
    // program's own descriptor even inside this one process, where a classic per-process record
    // lock would not. It covers bytes 0 up to the header size, since l_start is zero from
    // value-initialisation.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = static_cast<off_t>(layout::kHeaderSize);
    EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &fl), 0);
    // Closing the descriptor after the hold releases the lock; the thread lets the constructor
    // return while the lock is still held.
    release_ = std::thread([this, hold] {
      std::this_thread::sleep_for(hold);
      ::close(fd_);
    });
  }
  // Joining waits for the release, so the lock is gone once the object's scope ends.
  ~HeldHeader() { release_.join(); }

 private:
  int fd_ = -1;
  std::thread release_;
};

TEST(OpenCurrentQueue, WaitsForAHeaderHeldBrieflyByAnotherProcess) {
  QueueWorld w;
  threeEntries(w);
  QueueWorld second;
  second.env.queueFilePath = w.env.queueFilePath;
  // A 1.5-second hold is waited out: the second world opens with all three entries and shows no
  // dialog.
  HeldHeader held(w.env.queueFilePath, std::chrono::milliseconds(1500));
  ASSERT_TRUE(OpenCurrentQueue(second.ctx));
  EXPECT_EQ(second.state.header.count, 3);
  EXPECT_TRUE(second.dialogs.shown.empty());
}

TEST(OpenCurrentQueue, AHeaderHeldTooLongIsReportedBusyAndTheFileKept) {
  QueueWorld w;
  threeEntries(w);
  const auto before = readFile(w.env.queueFilePath);
  QueueWorld second;
  second.env.queueFilePath = w.env.queueFilePath;
  {
    // With a 5-second hold, the open gives up while the lock is still held. So it stops waiting
    // somewhere between the 1.5 seconds of the test above and 5 seconds.
    HeldHeader held(w.env.queueFilePath, std::chrono::milliseconds(5000));
    EXPECT_FALSE(OpenCurrentQueue(second.ctx));
  }
  EXPECT_EQ(readFile(w.env.queueFilePath), before);
  EXPECT_EQ(second.dialogs.messages(),
            std::vector<std::string>{w.env.queueFilePath + " is already open and must be closed before it can be used."});
  // The refused open loads no header and clears fileBusy.
  EXPECT_EQ(second.state.header.count, 0);
  EXPECT_FALSE(second.state.fileBusy);
  // The held scope has ended and the lock is released, so this open succeeds.
  ASSERT_TRUE(OpenCurrentQueue(second.ctx));  // once it is free, the queue is all there
  EXPECT_EQ(second.state.header.count, 3);
}

// Reads that fail (a failing disk, a permission taken away) are file errors,
// never damage: nothing is rewritten.
TEST(OpenCurrentQueue, FailedReadsLeaveTheFileAsItWas) {
  struct Row {
    const char* name;
    int err;
    int after;  // reads let through first: 0 fails the signature, 1 the header
    const char* message;
  };
  const Row rows[] = {
      {"signature, I/O error", EIO, 0, "Internal Disk Error while accessing "},
      {"signature, no permission", EACCES, 0, "Error accessing "},
      {"header, I/O error", EIO, 1, "Internal Disk Error while accessing "},
  };
  for (const auto& r : rows) {
    QueueWorld w;
    threeEntries(w);
    const auto before = readFile(w.env.queueFilePath);
    QueueWorld second;
    second.env.queueFilePath = w.env.queueFilePath;
    // A large failure count keeps reads failing through the whole open, and after lets the first
    // reads through so the failure lands on the signature or the header. InjectReadFailures(0, 0)
    // turns injection off again before the file is compared.
    testing::InjectReadFailures(1000, r.err, r.after);
    EXPECT_FALSE(OpenCurrentQueue(second.ctx)) << r.name;
    testing::InjectReadFailures(0, 0);
    EXPECT_EQ(readFile(w.env.queueFilePath), before) << r.name;
    ASSERT_EQ(second.dialogs.messages().size(), 1u) << r.name;
    // Each error code gives its own message start, and no failed read marks the queue as corrupt.
    EXPECT_EQ(second.dialogs.messages()[0].rfind(r.message, 0), 0u) << r.name << ": " << second.dialogs.messages()[0];
    EXPECT_FALSE(second.state.corruptionReported) << r.name;
  }
}

// A header that cannot be read after a good signature fails the open, and
// the header of the queue open before is not carried into the new file.
TEST(OpenCurrentQueue, AFailedHeaderReadNeverCarriesTheOldHeaderOver) {
  QueueWorld w;
  threeEntries(w);
  QueueWorld other("other.qu2");
  ASSERT_TRUE(OpenCurrentQueue(other.ctx));
  ASSERT_EQ(other.add("x.bmp"), kAdded);
  const auto otherBefore = readFile(other.env.queueFilePath);

  // w still holds its three-entry header in memory when it switches to other's one-entry file.
  w.env.queueFilePath = other.env.queueFilePath;
  testing::InjectReadFailures(1000, EIO, 1);
  EXPECT_FALSE(OpenCurrentQueue(w.ctx));
  testing::InjectReadFailures(0, 0);
  // The failed open leaves an empty header, not w's old count of 3.
  EXPECT_EQ(w.state.header.count, 0);
  EXPECT_EQ(readFile(other.env.queueFilePath), otherBefore);
  // An edit made now starts from the file's own header.
  ASSERT_EQ(w.add("d.bmp"), kAdded);
  auto h = ReadHeaderRecord(other.env.queueFilePath);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->count, 2);
  EXPECT_TRUE(CheckSlots(*h).ok());
  EXPECT_EQ(trimBlanks(ReadEntryRecord(other.env.queueFilePath, SlotOf(*h, 1))->path), other.dir / "x.bmp");
}

TEST(OpenCurrentQueue, UnreachableFolderSaysTheQueueDoesNotExist) {
  QueueWorld w;
  w.env.queueFilePath = w.dir / "gone/q.qu2";
  EXPECT_FALSE(OpenCurrentQueue(w.ctx));
  EXPECT_EQ(w.dialogs.messages(),
            std::vector<std::string>{"The Queue file " + w.env.queueFilePath +
                                     "does not exist or is on a disconnected drive.  Recommended procedure is to "
                                     "change to a different queue or start a new one."});
  EXPECT_FALSE(w.state.fileBusy);
}

// An old-layout file built field by field.
struct OldEntryFields {
  std::string shortPath;
  std::string longPath;
  // Whether the converter should take longPath instead of shortPath.
  bool useLong;
  // Whether the entry uses tag 7 with a date instead of tag 2 with an integer.
  bool dated;
};
std::vector<std::uint8_t> buildOldQueue(const std::vector<OldEntryFields>& entries) {
  // The old format uses 5120-byte records: a header record, then entries from record 2 on. The
  // buffer is sized for all of them so the writers stay in bounds.
  std::vector<std::uint8_t> file(5120 * (entries.size() + 2), 0);
  ByteWriter w(file);
  // Old header: QUE signature, position, two 128-byte folders, order, ten dropped bytes, gamma,
  // Preserved1, four characters, count and a zero.
  w.field("QUE", 3);
  w.i16le(2);                 // position
  w.field("/relink/", 128);   // folder 1
  w.field("/images/", 128);   // folder 2
  w.i16le(1);                 // order
  w.fill(0x11, 10);           // five integers, dropped
  w.i16le(-1);                // gamma flag
  w.i16le(77);                // integer -> Preserved1
  w.field("abcd", 4);
  w.i16le(static_cast<Int16>(entries.size()));
  w.i16le(0);
  // Position p is stored in record p + 1 (record 1 would be right after the header).
  for (size_t p = 1; p <= 1000; ++p) {
    const size_t index = p <= entries.size() ? p + 1 : 0;
    // Old indices are stored high byte first, and 0 marks an unused position.
    w.u8(static_cast<std::uint8_t>(index / 256));
    w.u8(static_cast<std::uint8_t>(index % 256));
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const OldEntryFields& e = entries[i];
    // Entry i sits at record i + 2, which is position i + 1, as the index table says.
    ByteWriter r(file, (i + 2) * 5120);
    r.field(e.shortPath, 128);
    // A dated record totals exactly 5120 bytes and an undated one 5114.
    if (e.dated) {
      r.i16le(7);
      r.f64le(40000.5);
    } else {
      r.i16le(2);
      r.i16le(0);
    }
    r.i16le(-1);  // tiled
    r.i16le(24);  // colour depth
    r.i16le(5);   // origin x
    r.i16le(6);   // origin y
    r.i16le(100); // width
    r.i16le(80);  // height
    r.i16le(e.dated ? -1 : 0);  // info valid
    r.i16le(e.useLong ? -1 : 0);
    r.field(e.longPath, 260);
    r.fill('t', 706);
    // Each entry's thumbnail gets its own byte, 0xC0 + i, so the test can tell which record landed
    // where.
    r.fill(static_cast<std::uint8_t>(0xC0 + i), 4000);
    EXPECT_TRUE(r.ok());
  }
  EXPECT_TRUE(w.ok());
  return file;
}

TEST(ConvertOldQueue, CarriesShortAndLongPathsAndTheMappedHeader) {
  QueueWorld w;
  const std::string longPath = "/" + std::string(200, 'L') + "/long.bmp";
  writeFile(w.dir / "old.que", buildOldQueue({{"/short/a.bmp", "", false, false},
                                              {"/ignored.bmp", longPath, true, true}}));
  w.env.queueFilePath = w.dir / "old.que";
  w.dialogs.answers = {Answer::Yes};
  w.chooser.answers = {w.dir / "new.txt"};  // any extension typed becomes .qu2
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  ASSERT_EQ(w.dialogs.shown.size(), 1u);
  EXPECT_EQ(w.dialogs.shown[0].text,
            "old is in an old format.  To use it will require converting to the newer .QU2 format.  Do you "
            "want this conversion done?");
  ASSERT_EQ(w.chooser.requests.size(), 1u);
  EXPECT_EQ(w.chooser.requests[0].mode, ChooserMode::SaveQueue);
  // The chooser is offered the old name with .QU2, and the answer new.txt is saved as new.qu2.
  EXPECT_EQ(w.chooser.requests[0].fileName, "old.QU2");
  EXPECT_EQ(w.env.queueFilePath, w.dir / "new.qu2");
  EXPECT_EQ(w.savedNames, std::vector<std::string>{w.dir / "new.qu2"});

  auto h = ReadHeaderRecord(w.dir / "new.qu2");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->count, 2);
  EXPECT_EQ(h->position, 2);
  EXPECT_EQ(trimBlanks(h->relinkFolder), "/relink/");
  EXPECT_EQ(trimBlanks(h->imageFolder), "/images/");
  EXPECT_EQ(h->order, 1);
  EXPECT_EQ(h->gammaCorrect, -1);
  EXPECT_EQ(h->preserved1, 77);
  EXPECT_EQ(h->preserved2, 1);
  EXPECT_EQ(h->defaultSoundOff, 1);
  EXPECT_TRUE(CheckSlots(*h).ok());

  auto a = ReadEntryRecord(w.dir / "new.qu2", SlotOf(*h, 1));
  ASSERT_TRUE(a);
  // Entry a uses its short path since useLong is off, and has no file time. It takes resize method
  // 2 and fixed width 640.
  EXPECT_EQ(trimBlanks(a->path), "/short/a.bmp");
  EXPECT_EQ(a->fileTime, FileTime::none());
  EXPECT_EQ(a->resizeMethod, 2);
  EXPECT_EQ(a->fixedWidth, 640);
  EXPECT_EQ(a->thumbnail[0], 0xC0);
  auto b = ReadEntryRecord(w.dir / "new.qu2", SlotOf(*h, 2));
  ASSERT_TRUE(b);
  // Entry b's flag picks the long path over /ignored.bmp. Its date, tiled flag, size, origin and
  // info flag carry over, and its sound file is 260 blanks.
  EXPECT_EQ(trimBlanks(b->path), longPath);
  EXPECT_EQ(b->fileTime, FileTime::fromDate(40000.5));
  EXPECT_EQ(b->tiled, -1);
  EXPECT_EQ(b->width, 100);
  EXPECT_EQ(b->originY, 6);
  EXPECT_EQ(b->infoValid, -1);
  EXPECT_EQ(b->thumbnail[3999], 0xC1);
  EXPECT_EQ(b->soundFile, std::string(260, ' '));
  EXPECT_EQ(readFile(w.dir / "old.que")[0], 'Q');  // old file untouched
}

TEST(ConvertOldQueue, DeclinedLeavesEverythingAsItWas) {
  QueueWorld w;
  writeFile(w.dir / "old.que", buildOldQueue({{"/a.bmp", "", false, false}}));
  w.env.queueFilePath = w.dir / "old.que";
  // A No answer ends the open before any name is asked for, and the path stays on the old file.
  w.dialogs.answers = {Answer::No};
  EXPECT_FALSE(OpenCurrentQueue(w.ctx));
  EXPECT_EQ(w.env.queueFilePath, w.dir / "old.que");
  EXPECT_FALSE(w.state.fileBusy);
  EXPECT_TRUE(w.chooser.requests.empty());
}

TEST(ConvertOldQueue, EmptyOldQueueStillGivesAFile) {
  QueueWorld w;
  writeFile(w.dir / "old.que", buildOldQueue({}));
  w.dialogs.answers = {Answer::Yes};
  w.chooser.answers = {w.dir / "empty.qu2"};
  auto out = ConvertOldQueue(w.ctx, w.dir / "old.que");
  ASSERT_TRUE(out);
  auto h = ReadHeaderRecord(*out);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->count, 0);
  EXPECT_EQ(h->freeCount, 6000);
}

TEST(ConvertOldQueue, BrokenOldEntryEndsInTheConversionMessage) {
  QueueWorld w;
  auto old = buildOldQueue({{"/a.bmp", "", false, false}});
  // Cut 100 bytes into record 2, the one entry can't be read whole, so the conversion stops with
  // its error message.
  old.resize(5120 * 2 + 100);  // the entry's record is cut short
  writeFile(w.dir / "old.que", old);
  w.dialogs.answers = {Answer::Yes};
  w.chooser.answers = {w.dir / "n.qu2"};
  EXPECT_FALSE(ConvertOldQueue(w.ctx, w.dir / "old.que"));
  EXPECT_EQ(w.dialogs.messages(),
            std::vector<std::string>{"An error occurred and the conversion could not be completed."});
}

TEST(ChooseSaveName, ReplacesTheExtensionAndAsksBeforeOverwriting) {
  QueueWorld w;
  test::writeText(w.dir / "taken.qu2", "x");
  // Answers are used in order. fresh.abc gets .qu2 in place of its extension. taken.QU2 maps to
  // the existing taken.qu2, and Yes allows it. taken maps to taken.qu2 and No refuses it. The
  // fourth call finds no answer, as if the chooser were cancelled.
  w.chooser.answers = {w.dir / "fresh.abc", w.dir / "taken.QU2", w.dir / "taken"};
  w.dialogs.answers = {Answer::Yes, Answer::No};
  EXPECT_EQ(ChooseSaveName(w.ctx, "/x/p.QU2"), w.dir / "fresh.qu2");
  // The chooser starts in the current queue's folder with its file name.
  EXPECT_EQ(w.chooser.requests[0].folder, "/x/");
  EXPECT_EQ(w.chooser.requests[0].fileName, "p.QU2");
  EXPECT_EQ(ChooseSaveName(w.ctx, "/x/p.QU2"), w.dir / "taken.qu2");
  EXPECT_EQ(w.dialogs.shown.back().text, "Overwrite existing " + (w.dir / "taken.qu2") + " ?");
  EXPECT_EQ(w.dialogs.shown.back().kind, "yesnocancel");
  EXPECT_FALSE(ChooseSaveName(w.ctx, "/x/p.QU2"));
  EXPECT_FALSE(ChooseSaveName(w.ctx, "/x/p.QU2"));  // cancelled chooser
}

TEST(StartNewQueue, AsksAgainForATakenNameAndInheritsTheSettings) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  ASSERT_EQ(EditHeader(w.state, w.env.queueFilePath,
                       [](QueueHeader& h, RecordFile&) {
                         h.order = 1;
                         h.gammaCorrect = -1;
                         h.largeMethod = 1;
                         h.imageFolder = "/img/";
                         return true;
                       }),
            EditOutcome::Done);
  ASSERT_EQ(w.add("a.bmp"), -1);
  // StartNewQueue gives the chosen name the .QU2 extension, so the answer taken.qu2 hits the
  // existing taken.QU2 and is refused, and fresh.txt becomes fresh.QU2.
  test::writeText(w.dir / "taken.QU2", "x");
  w.chooser.answers = {w.dir / "taken.qu2", w.dir / "fresh.txt"};
  StartNewQueue(w.ctx);
  EXPECT_EQ(w.dialogs.messages(), std::vector<std::string>{"That queue exists.  You must use a unique name."});
  EXPECT_EQ(w.env.queueFilePath, w.dir / "fresh.QU2");
  EXPECT_EQ(w.savedNames.back(), w.dir / "fresh.QU2");
  // The new queue is empty but keeps the order, gamma, large method and image folder of the queue
  // open before it.
  auto h = ReadHeaderRecord(w.dir / "fresh.QU2");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->count, 0);
  EXPECT_EQ(h->freeCount, 6000);
  EXPECT_EQ(h->order, 1);
  EXPECT_EQ(h->gammaCorrect, -1);
  EXPECT_EQ(h->largeMethod, 1);
  EXPECT_EQ(trimBlanks(h->imageFolder), "/img/");
  EXPECT_EQ(w.observer.labels.back(), "Queue: fresh (0 Files)");
}

TEST(StartNewQueue, RefusedWhileLoadingOrBusy) {
  QueueWorld w;
  w.env.loading = true;
  StartNewQueue(w.ctx);
  w.env.loading = false;
  w.state.fileBusy = true;
  StartNewQueue(w.ctx);
  // Neither refusal gets as far as the chooser.
  EXPECT_TRUE(w.chooser.requests.empty());
}

TEST(ChangeQueue, FollowsEachRule) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  QueueHeader other = emptyHeader();
  other.order = 1;
  writeHeader(w.dir / "other.qu2", other);
  test::writeText(w.dir / "wall.bmp", "w");
  w.env.wallpaperBitmapPath = w.dir / "wall.bmp";
  const std::string first = w.env.queueFilePath;

  std::string shown = w.dir / "wall.bmp";
  // currentWallpaper reports what the desktop shows; changing shown decides whether the wallpaper
  // bitmap is kept on a queue change.
  w.ctx.currentWallpaper = [&] { return shown; };
  writeHeader(w.dir / "third.qu2", emptyHeader());

  // One chooser answer is used per ChangeQueue call, in order.
  w.chooser.answers = {w.dir / "notes.txt", w.dir / "nothere.qu2", first, w.dir / "third.qu2", w.dir / "other.qu2"};
  ChangeQueue(w.ctx);  // not a queue extension: silently nothing
  ChangeQueue(w.ctx);  // missing
  ChangeQueue(w.ctx);  // the same queue: nothing
  EXPECT_EQ(w.env.queueFilePath, first);
  EXPECT_EQ(w.dialogs.messages(), std::vector<std::string>{"Queue does not exist."});
  ChangeQueue(w.ctx);  // the desktop shows the bitmap: it stays
  EXPECT_EQ(w.env.queueFilePath, w.dir / "third.qu2");
  EXPECT_TRUE(std::filesystem::exists(w.dir / "wall.bmp"));
  shown = "/usr/share/backgrounds/other.png";
  ChangeQueue(w.ctx);
  EXPECT_EQ(w.env.queueFilePath, w.dir / "other.qu2");
  EXPECT_EQ(w.savedNames.back(), w.dir / "other.qu2");
  EXPECT_EQ(w.state.header.order, 1);
  // Loading is cleared once the change is finished.
  EXPECT_FALSE(w.env.loading);
  // Once the desktop shows something else, a queue change deletes the wallpaper bitmap.
  EXPECT_FALSE(std::filesystem::exists(w.dir / "wall.bmp"));
}

}  // namespace
}  // namespace lumadex::queue
