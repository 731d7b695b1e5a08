// SPDX-License-Identifier: GPL-3.0-or-later
// Two processes on one queue file: torn records, lost updates and writers
// killed mid-write. Each test is bounded in count and time and prints its
// figures. LUMADEX_STRESS_DIVISOR scales the counts down (the sanitizer
// build sets a default divisor of its own).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "common/text.h"
#include "queue/editing.h"
#include "queue/header_repair.h"
#include "queue/lifecycle.h"
#include "queue/record_file.h"
#include "queue/record_io.h"
#include "queue_fixture.h"

#ifndef LUMADEX_STRESS_DEFAULT_DIVISOR
#define LUMADEX_STRESS_DEFAULT_DIVISOR 1
#endif

namespace lumadex::queue {
namespace {

using Clock = std::chrono::steady_clock;
using test::QueueWorld;

long divisor() {
  const char* v = std::getenv("LUMADEX_STRESS_DIVISOR");
  long d = v ? std::atol(v) : LUMADEX_STRESS_DEFAULT_DIVISOR;
  return d < 1 ? 1 : d;
}
long scaled(long n) { return std::max(1L, n / divisor()); }
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// --- Records stamped with a generation, so a reader can tell a whole record
// from one made of two writes. The stamp sits at both ends of each record.

constexpr int kEntries = 20;

QueueHeader stampedHeader(int gen) {
  QueueHeader h;
  InitQueueHeader(h);
  // Slots chosen by the generation, so two generations disagree on the stack.
  const int count = 10 + gen % 30;
  const int base = (gen * 37) % 5000;
  for (int p = 1; p <= count; ++p) {
    h.count = static_cast<Int16>(p);
    h.orderTable[static_cast<size_t>(p - 1)] = EncodeSlot(base + p);
  }
  RebuildFreeStackIfInconsistent(h);
  const Int16 stamp = static_cast<Int16>(gen & 0x7fff);
  h.position = stamp;
  h.preserved1 = stamp;
  h.headerReserve.assign(1301, static_cast<char>('A' + gen % 26));
  h.freeSlots[5999] = stamp;  // past the top of the stack: free for a stamp
  return h;
}

// Checks a header against the generation its stamps name, without building
// the expected header (the reader checks millions of them).
bool headerWhole(const QueueHeader& h) {
  const int gen = h.position;
  if (gen < 0 || h.preserved1 != gen || h.freeSlots[5999] != gen) return false;
  const char c = static_cast<char>('A' + gen % 26);
  if (h.headerReserve.size() != 1301 || h.headerReserve.find_first_not_of(c) != std::string::npos) return false;
  const int count = 10 + gen % 30;
  const int base = (gen * 37) % 5000;
  if (h.count != count || h.freeCount != 6000 - count) return false;
  for (int p = 1; p <= count; ++p)
    if (DecodeSlot(h.orderTable[static_cast<size_t>(p - 1)]) != base + p) return false;
  size_t i = 0;
  for (int slot = 6000; slot >= 1; --slot) {
    if (slot > base && slot <= base + count) continue;
    if (DecodeSlot(h.freeSlots[i++]) != slot) return false;
  }
  return true;
}

QueueEntry stampedEntry(int gen, int slot) {
  QueueEntry e;
  e.path = "/gen/" + std::to_string(gen) + "/slot/" + std::to_string(slot) + ".bmp";
  e.width = static_cast<Int16>(gen & 0x7fff);
  e.height = static_cast<Int16>(slot);
  e.fileTime = gen % 2 ? FileTime::fromDate(gen) : FileTime::none();
  e.entryReserve.assign(566, static_cast<char>('a' + gen % 26));
  e.thumbnail.fill(static_cast<std::uint8_t>(gen & 0xff));
  return e;
}

bool entryWhole(const QueueEntry& e, int slot) {
  const QueueEntry expected = stampedEntry(e.width, slot);
  return EncodeEntry(e) == EncodeEntry(expected);
}

// Rewrites the header and 20 entries every 2 ms until killed.
[[noreturn]] void stampWriter(const std::string& path, int firstGen) {
  for (int gen = firstGen;; ++gen) {
    WriteHeaderRecord(path, stampedHeader(gen % 30000));
    for (int s = 1; s <= kEntries; ++s) WriteEntryRecord(path, s, stampedEntry(gen % 30000, s));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

struct TornFigures {
  long reads = 0, torn = 0, failed = 0;
  double seconds = 0;
};

// Reads header and entries one locked transfer at a time while a writer
// process rewrites them. Stops after `reads`, at `stopAtTorn` torn ones, or
// after `maxSeconds`.
TornFigures readWhileWriting(const std::string& path, long reads, long stopAtTorn, double maxSeconds) {
  EXPECT_TRUE(WriteHeaderRecord(path, stampedHeader(0)));
  for (int s = 1; s <= kEntries; ++s) EXPECT_TRUE(WriteEntryRecord(path, s, stampedEntry(0, s)));
  const pid_t writer = fork();
  if (writer == 0) stampWriter(path, 1);
  TornFigures f;
  const auto start = Clock::now();
  while (f.reads < reads && f.torn < stopAtTorn && secondsSince(start) < maxSeconds) {
    for (int r = 0; r <= kEntries; ++r) {
      ++f.reads;
      if (r == 0) {
        auto h = ReadHeaderRecord(path);
        if (!h) ++f.failed;
        else if (!headerWhole(*h)) ++f.torn;
      } else {
        auto e = ReadEntryRecord(path, r);
        if (!e) ++f.failed;
        else if (!entryWhole(*e, r)) ++f.torn;
      }
    }
  }
  f.seconds = secondsSince(start);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  return f;
}

TEST(QueueStress, DetectorFlagsRecordsSplicedFromTwoWrites) {
  // Page 0 of one generation followed by the rest of another, as a reader
  // overlapping a write can see it.
  auto a = EncodeHeader(stampedHeader(100));
  auto b = EncodeHeader(stampedHeader(101));
  EXPECT_TRUE(headerWhole(*DecodeHeader(a)));
  std::copy(b.begin() + 4096, b.end(), a.begin() + 4096);
  EXPECT_FALSE(headerWhole(*DecodeHeader(a)));
  auto e = EncodeEntry(stampedEntry(7, 3));
  EXPECT_TRUE(entryWhole(*DecodeEntry(e), 3));
  auto f = EncodeEntry(stampedEntry(9, 3));
  std::copy(f.begin() + 2000, f.end(), e.begin() + 2000);
  EXPECT_FALSE(entryWhole(*DecodeEntry(e), 3));
}

TEST(QueueStress, TornRecords) {
  test::TempDir dir;
  const std::string path = dir / "torn.qu2";
  const TornFigures locked = readWhileWriting(path, scaled(5'000'000), 1, 1e9);
  std::printf("[stress] torn records, locked: %ld reads, %ld torn, %ld lock timeouts, %.1f s (%.0f reads/s)\n",
              locked.reads, locked.torn, locked.failed, locked.seconds, locked.reads / locked.seconds);
  EXPECT_EQ(locked.torn, 0);
  EXPECT_GE(locked.reads, scaled(5'000'000));

  // Tears are rare even without locks (a read must overlap a write of the
  // same record across a page boundary), so this run goes on until it has
  // seen a few, within a count and time budget of its own.
  testing::SetRecordLocking(false);
  const TornFigures unlocked = readWhileWriting(path, 5'000'000, 5, 150.0);
  testing::SetRecordLocking(true);
  std::printf("[stress] torn records, unlocked: %ld reads, %ld torn, %.1f s\n", unlocked.reads, unlocked.torn,
              unlocked.seconds);
  EXPECT_GT(unlocked.torn, 0) << "without locks the detector found nothing: it is broken";
}

TEST(QueueStress, LostUpdates) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  test::writeText(w.dir / "a.bmp", "x");
  const long adds = scaled(2000);
  const pid_t patcher = fork();
  if (patcher == 0) {
    // The saver's side: writes Position back after every picture.
    for (Int16 pos = 1;; pos = static_cast<Int16>(pos % 1000 + 1)) PatchHeaderPosition(w.env.queueFilePath, pos);
  }
  const auto start = Clock::now();
  SplitPath(w.dir / "a.bmp", w.state.pathParts);
  long added = 0;
  for (long i = 0; i < adds; ++i)
    if (AddImage(w.ctx) == kAdded) ++added;
  const double seconds = secondsSince(start);
  kill(patcher, SIGTERM);
  waitpid(patcher, nullptr, 0);

  auto h = ReadHeaderRecord(w.env.queueFilePath);
  ASSERT_TRUE(h);
  std::printf("[stress] lost updates: %ld of %ld added in %.1f s; file Count %d, FreeCount %d\n", added, adds,
              seconds, h->count, h->freeCount);
  EXPECT_EQ(added, adds);
  EXPECT_EQ(h->count, adds);
  EXPECT_EQ(h->count + h->freeCount, 6000);
  EXPECT_TRUE(CheckSlots(*h).ok());
  for (int p = 1; p <= h->count; ++p) {
    auto e = ReadEntryRecord(w.env.queueFilePath, SlotOf(*h, p));
    ASSERT_TRUE(e) << p;
    ASSERT_EQ(trimBlanks(e->path), w.dir / "a.bmp");
  }
}

struct KillFigures {
  long rounds = 0, torn = 0, openedClean = 0;
};

// Starts a header writer, kills it with `sig` a moment later and looks at
// what it left behind.
KillFigures killLoop(int sig, long rounds) {
  KillFigures f;
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> pause(0, 3000);
  for (long round = 0; round < rounds; ++round) {
    QueueWorld w;
    EXPECT_TRUE(WriteHeaderRecord(w.env.queueFilePath, stampedHeader(0)));
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    if (writer == 0) {
      close(ready[0]);
      [[maybe_unused]] auto n = write(ready[1], "r", 1);
      for (int gen = 1;; ++gen) WriteHeaderRecord(w.env.queueFilePath, stampedHeader(gen % 30000));
    }
    close(ready[1]);
    char c;
    [[maybe_unused]] auto n = read(ready[0], &c, 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
    kill(writer, sig);
    waitpid(writer, nullptr, 0);
    ++f.rounds;
    auto bytes = test::readFile(w.env.queueFilePath);
    auto h = DecodeHeader(bytes);
    if (!h || !headerWhole(*h)) ++f.torn;
    if (OpenCurrentQueue(w.ctx) && CheckSlots(w.state.header).ok() && w.dialogs.shown.empty()) ++f.openedClean;
  }
  return f;
}

TEST(QueueStress, KillLoop) {
  const long rounds = scaled(1000);
  const auto start = Clock::now();
  const KillFigures term = killLoop(SIGTERM, rounds);
  std::printf("[stress] kill loop, SIGTERM: %ld rounds, %ld torn, %ld opened clean\n", term.rounds, term.torn,
              term.openedClean);
  EXPECT_EQ(term.torn, 0);
  EXPECT_EQ(term.openedClean, rounds);
  const KillFigures hard = killLoop(SIGKILL, rounds);
  std::printf("[stress] kill loop, SIGKILL: %ld rounds, %ld torn, %ld opened, repaired and checked clean (%.1f s)\n",
              hard.rounds, hard.torn, hard.openedClean, secondsSince(start));
  EXPECT_EQ(hard.openedClean, rounds);
}

// --- Several editors of one queue, each a process of its own.

// Reports two numbers from a child process through a pipe.
struct ChildReport {
  int fds[2] = {-1, -1};
  ChildReport() { EXPECT_EQ(pipe(fds), 0); }
  void send(long a, long b) {
    const long v[2] = {a, b};
    [[maybe_unused]] auto n = write(fds[1], v, sizeof v);
  }
  std::pair<long, long> receive() {
    close(fds[1]);
    long v[2] = {-1, -1};
    if (read(fds[0], v, sizeof v) != static_cast<ssize_t>(sizeof v)) v[0] = v[1] = -1;
    close(fds[0]);
    return {v[0], v[1]};
  }
};

// A context of its own over the shared file, as another program would have.
struct Editor {
  QueueWorld w;
  explicit Editor(const std::string& path) {
    w.env.queueFilePath = path;
    EXPECT_TRUE(OpenCurrentQueue(w.ctx));
  }
  bool add(const std::string& file) {
    SplitPath(file, w.state.pathParts);
    return AddImage(w.ctx) == kAdded;
  }
  // A child leaves with _exit, which runs no destructors.
  [[noreturn]] void exitWith(int status) {
    std::error_code ec;
    std::filesystem::remove_all(w.dir.path(), ec);
    _exit(status);
  }
};

TEST(QueueEditors, TwentyParallelAddsKeepEveryEntry) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> kids;
  for (int i = 0; i < 20; ++i) {
    const std::string file = w.dir / ("p" + std::to_string(i) + ".bmp");
    test::writeText(file, "x");
    const pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      Editor e(w.env.queueFilePath);
      char c;
      [[maybe_unused]] auto n = read(go[0], &c, 1);  // all start at once
      e.exitWith(e.add(file) ? 0 : 1);
    }
    kids.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  int succeeded = 0;
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++succeeded;
  }
  auto h = ReadHeaderRecord(w.env.queueFilePath);
  ASSERT_TRUE(h);
  EXPECT_EQ(succeeded, 20);
  EXPECT_EQ(h->count, 20);
  EXPECT_TRUE(CheckSlots(*h).ok());
  std::set<std::string> paths;
  for (int p = 1; p <= h->count; ++p) paths.insert(trimBlanks(ReadEntryRecord(w.env.queueFilePath, SlotOf(*h, p))->path));
  EXPECT_EQ(paths.size(), 20u);
}

struct EditorFigures {
  long adds = 0, deletes = 0, moves = 0, patches = 0;
  int count = -1;
  bool slotsOk = false, entriesOk = false;
};

// Four processes on one queue until `seconds` have passed: two add and
// delete, one moves rows and switches the display order, one writes Position
// as the saver does. Then the file is checked against what they report.
EditorFigures runEditors(const std::string& dir, double seconds) {
  const std::string path = dir + "/shared.qu2";
  {
    QueueWorld w;
    w.env.queueFilePath = path;
    EXPECT_TRUE(OpenCurrentQueue(w.ctx));
  }
  for (int a = 0; a < 2; ++a) test::writeText(dir + "/editor" + std::to_string(a) + ".bmp", "x");
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  ChildReport reports[4];
  pid_t kids[4];
  for (int k = 0; k < 4; ++k) {
    kids[k] = fork();
    if (kids[k] != 0) continue;
    Editor e(path);
    std::mt19937 rng(static_cast<unsigned>(getpid()));
    long a = 0, b = 0;
    while (Clock::now() < deadline) {
      if (k < 2) {
        const int count = e.w.state.header.count;
        if (count < 5 || (count < 300 && rng() % 3 != 0)) {
          if (e.add(dir + "/editor" + std::to_string(k) + ".bmp")) ++a;
        } else if (count > 0 && DeleteEntry(e.w.ctx, static_cast<int>(rng() % count) + 1, DeleteChoice::QueueOnly)) {
          ++b;
        }
      } else if (k == 2) {
        const int count = e.w.state.header.count;
        if (count >= 2 && MoveOrder(e.w.ctx, static_cast<int>(rng() % count) + 1, static_cast<int>(rng() % count) + 1))
          ++a;
        if (EditHeader(e.w.state, path, [](QueueHeader& h, RecordFile&) {
              h.order = static_cast<Int16>(h.order == 1 ? 0 : 1);
              return true;
            }) == EditOutcome::Done)
          ++b;
        // A fresh look at the count the next move picks from.
        if (auto h = ReadHeaderRecord(path)) e.w.state.header = *h;
      } else {
        if (PatchHeaderPosition(path, static_cast<Int16>(rng() % 50))) ++a;
      }
    }
    reports[k].send(a, b);
    e.exitWith(0);
  }
  EditorFigures f;
  long adds = 0;
  for (int k = 0; k < 4; ++k) {
    auto [a, b] = reports[k].receive();
    waitpid(kids[k], nullptr, 0);
    if (k < 2) {
      adds += a;
      f.deletes += b;
    } else if (k == 2) {
      f.moves = a;
    } else {
      f.patches = a;
    }
  }
  f.adds = adds;
  auto h = ReadHeaderRecord(path);
  if (!h) return f;
  f.count = h->count;
  f.slotsOk = h->count >= 0 && h->count <= kMaxEntries && CheckSlots(*h).ok();
  f.entriesOk = f.slotsOk;
  for (int p = 1; f.entriesOk && p <= h->count; ++p) {
    auto e = ReadEntryRecord(path, SlotOf(*h, p));
    const std::string name = e ? trimBlanks(e->path) : "";
    f.entriesOk = name == dir + "/editor0.bmp" || name == dir + "/editor1.bmp";
  }
  return f;
}

TEST(QueueEditors, FourEditorsForTwentySecondsLoseNothing) {
  test::TempDir dir;
  const double seconds = divisor() > 1 ? 4.0 : 20.0;
  const EditorFigures f = runEditors(dir.path(), seconds);
  std::printf("[stress] four editors, %.0f s: %ld adds, %ld deletes, %ld moves, %ld position writes; Count %d\n",
              seconds, f.adds, f.deletes, f.moves, f.patches, f.count);
  EXPECT_GT(f.adds, 0);
  EXPECT_GT(f.deletes, 0);
  EXPECT_GT(f.moves, 0);
  EXPECT_TRUE(f.slotsOk);
  EXPECT_TRUE(f.entriesOk);
  EXPECT_EQ(f.count, f.adds - f.deletes);
}

// Without the record locks the same run loses entries, so the test above
// can fail.
TEST(QueueEditors, WithoutLocksEditorsLoseEntries) {
  testing::SetRecordLocking(false);
  bool lost = false;
  for (int round = 0; round < 5 && !lost; ++round) {
    test::TempDir dir;
    const EditorFigures f = runEditors(dir.path(), 2.0);
    lost = !f.slotsOk || !f.entriesOk || f.count != f.adds - f.deletes;
  }
  testing::SetRecordLocking(true);
  EXPECT_TRUE(lost) << "without locks nothing was lost: the check above proves nothing";
}

}  // namespace
}  // namespace lumadex::queue
