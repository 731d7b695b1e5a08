// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/sequencer.h"
#include "saver/monitor_round.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>
#include <set>

#include "common/text.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "queue/queue_fixture.h"

namespace lumadex::saver {
namespace {

using queue::test::QueueWorld;

// A queue of n pictures named 1.bmp .. n.bmp, opened for showing.
class SequencerTest : public ::testing::Test {
 protected:
  // Opens the queue, adds the n files, writes the chosen order into the header, then switches to
  // saver mode and reopens so that the reopened queue reads that header. The tests pass order 1
  // for in-turn runs and order 2 for random ones.
  void makeQueue(int n, Int16 order) {
    ASSERT_TRUE(queue::OpenCurrentQueue(world.ctx));
    // Each add is expected to return -1; any other value stops the test here.
    for (int i = 1; i <= n; ++i) ASSERT_EQ(world.add(std::to_string(i) + ".bmp"), -1);
    world.state.header.order = order;
    ASSERT_TRUE(queue::WriteHeaderRetry(world.state, world.env.queueFilePath, world.state.header));
    world.env.runMode = RunMode::Saver;
    ASSERT_TRUE(queue::OpenCurrentQueue(world.ctx));
  }
  // The picture (by file number) that each of `n` choices prepares; 0 for none.
  std::vector<int> shows(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      int shown = 0;
      // The hook is replaced on every pass so that `shown` belongs to this choice. It reads the
      // file number from the trimmed entry path after the last '/', so "…/2.bmp" gives "2.bmp" and
      // stoi stops at the '.', giving 2. Returning -1 reports a successful preparation.
      ctx.prepare = [&](int) {
        std::string p = trimBlanks(world.state.entry.path);
        shown = std::stoi(p.substr(p.rfind('/') + 1));
        return Int16{-1};
      };
      Int16 r = ChooseNextImage(ctx);
      // Any result other than -1 counts as "nothing prepared", even if the hook ran and set
      // `shown`.
      out.push_back(r == -1 ? shown : 0);
    }
    return out;
  }
  // The picture (by file number) on each monitor after each of `n` rounds
  // on `monitors` monitors; 0 where a monitor kept its picture.
  std::vector<std::vector<int>> rounds(int monitors, int n, std::function<bool(int file)> decodes = {}) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < n; ++i) {
      std::vector<int> shown(static_cast<size_t>(monitors), 0);
      // A file that `decodes` rejects makes the hook return false before its monitor's slot is
      // written, so that slot stays 0 unless a later try fills it.
      auto picks = ChooseForMonitors(ctx, monitors, [&](int monitor, int) {
        std::string p = trimBlanks(world.state.entry.path);
        int file = std::stoi(p.substr(p.rfind('/') + 1));
        if (decodes && !decodes(file)) return false;
        shown[static_cast<size_t>(monitor)] = file;
        return true;
      });
      // A pick with place 0 means the monitor kept its old picture, so its slot is forced back to
      // 0 even if the hook wrote a file number for it.
      for (size_t m = 0; m < picks.size(); ++m)
        if (picks[m].place == 0) shown[m] = 0;
      out.push_back(shown);
    }
    return out;
  }
  void remove(int file) { std::filesystem::remove(world.dir / (std::to_string(file) + ".bmp")); }

  QueueWorld world;
  imaging::ImageWorkFlags work;
  bool choosing = false;
  std::deque<float> draws;
  // The random source hands out the queued draws in order and gives 0.0 once they run out, so
  // tests that set no draws still choose the same way every run.
  SequencerContext ctx{world.env, world.state, work, choosing,
                       [this] {
                         float r = draws.empty() ? 0.0f : draws.front();
                         if (!draws.empty()) draws.pop_front();
                         return r;
                       },
                       {}};
};

TEST_F(SequencerTest, SequentialWrapsAndResumes) {
  makeQueue(3, 1);
  // Place 3 is the last of three, so the first choice wraps round to place 1.
  world.state.currentPosition = 3;
  EXPECT_EQ(shows(4), (std::vector<int>{1, 2, 3, 1}));
  // The choosing flag must be clear again after every choice, not only after the last one.
  EXPECT_FALSE(choosing);
}

TEST_F(SequencerTest, MissingFilesAreSkippedInQueueOrder) {
  makeQueue(3, 1);
  remove(2);
  // Place 2 is skipped on every pass, so the order 1, 3 repeats.
  EXPECT_EQ(shows(4), (std::vector<int>{1, 3, 1, 3}));
  remove(1);
  remove(3);
  // With every file gone, the choice prepares nothing and returns 0 rather than looping.
  EXPECT_EQ(shows(1), (std::vector<int>{0}));
}

TEST_F(SequencerTest, RandomShowsEveryEntryOncePerPass) {
  makeQueue(4, 2);
  // Draws that keep landing on marked places.
  draws = {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f};
  std::vector<int> seen = shows(8);
  std::vector<int> firstPass(seen.begin(), seen.begin() + 4);
  std::sort(firstPass.begin(), firstPass.end());
  EXPECT_EQ(firstPass, (std::vector<int>{1, 2, 3, 4}));
  // The next pass starts with the picture on screen counted as shown: it
  // never repeats it at once, and shows each of the others once.
  std::vector<int> second(seen.begin() + 4, seen.begin() + 7);
  std::sort(second.begin(), second.end());
  std::vector<int> others;
  for (int i = 1; i <= 4; ++i)
    if (i != seen[3]) others.push_back(i);
  EXPECT_EQ(second, others);
}

TEST_F(SequencerTest, RandomWalkDirectionAndMissingFile) {
  makeQueue(4, 2);
  remove(3);
  // r = 0.5: start place 3, walking down. 3's file is missing: 4 is shown
  // instead, unmarked, so 4 can still come by itself later.
  draws = {0.5f};
  EXPECT_EQ(shows(1), (std::vector<int>{4}));
  EXPECT_NE(world.state.shownFlags[3], 0);
  EXPECT_EQ(world.state.shownFlags[4], 0);
  draws = {0.8f};  // start place 4, unmarked
  EXPECT_EQ(shows(1), (std::vector<int>{4}));
}

TEST_F(SequencerTest, OneEntryRandomQueueEnds) {
  makeQueue(1, 2);
  // A random queue of one entry shows that entry again each time instead of ending with nothing.
  EXPECT_EQ(shows(3), (std::vector<int>{1, 1, 1}));
}

TEST_F(SequencerTest, RefusesWhileWorkIsUnderwayOrTheQueueIsEmpty) {
  makeQueue(2, 1);
  world.state.currentPosition = 1;
  // Each of the three flags below blocks a choice by itself, and none of these refusals moves the
  // position.
  work.preparing = true;
  EXPECT_EQ(shows(1), (std::vector<int>{0}));
  work.preparing = false;
  work.callbackDepth = 1;
  EXPECT_EQ(shows(1), (std::vector<int>{0}));
  work.callbackDepth = 0;
  world.env.loading = true;
  EXPECT_EQ(shows(1), (std::vector<int>{0}));
  world.env.loading = false;
  EXPECT_EQ(world.state.currentPosition, 1);  // nothing moved
  // A header count of zero is refused even though the files are still on disk.
  world.state.header.count = 0;
  EXPECT_EQ(shows(1), (std::vector<int>{0}));
}

TEST_F(SequencerTest, APreparationThatFailsGivesNothing) {
  makeQueue(2, 1);
  // A hook that returns 0 makes the whole choice return 0.
  ctx.prepare = [](int) { return Int16{0}; };
  EXPECT_EQ(ChooseNextImage(ctx), 0);
  // A throwing hook also yields 0, and the checks below show that both the preparing flag it set
  // and the choosing flag are cleared afterwards.
  ctx.prepare = [this](int) -> Int16 {
    work.preparing = true;
    throw std::runtime_error("broken file");
  };
  EXPECT_EQ(ChooseNextImage(ctx), 0);
  EXPECT_FALSE(work.preparing);
  EXPECT_FALSE(choosing);
}

using Rounds = std::vector<std::vector<int>>;

// One row per case: a test name, the queue length, the monitor count and the expected file on each
// monitor for each round. The number of rounds run is the size of `expected`.
struct RoundRow {
  const char* name;
  int queue;
  int monitors;
  Rounds expected;
};

class SequentialRounds : public SequencerTest, public ::testing::WithParamInterface<RoundRow> {};

TEST_P(SequentialRounds, EachMonitorTakesTheNextPictureInTurn) {
  const RoundRow& r = GetParam();
  makeQueue(r.queue, 1);
  EXPECT_EQ(rounds(r.monitors, static_cast<int>(r.expected.size())), r.expected);
  EXPECT_FALSE(choosing);
}

// For example, in OverTheEnd four entries fill three monitors, so round two takes 4, wraps round
// to 1 and then takes 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, SequentialRounds,
    ::testing::Values(RoundRow{"OneMonitor", 6, 1, {{1}, {2}, {3}}},
                      RoundRow{"TwoMonitors", 6, 2, {{1, 2}, {3, 4}, {5, 6}, {1, 2}}},
                      RoundRow{"ThreeMonitors", 6, 3, {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}},
                      RoundRow{"ThreeMonitorsOverTheEnd", 4, 3, {{1, 2, 3}, {4, 1, 2}, {3, 4, 1}}},
                      RoundRow{"QueueShorterThanMonitors", 2, 3, {{1, 2, 1}, {2, 1, 2}}},
                      RoundRow{"OnePictureTwoMonitors", 1, 2, {{1, 1}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RandomRow {
  int queue, monitors;
};

class RandomRounds : public SequencerTest, public ::testing::WithParamInterface<RandomRow> {};

TEST_P(RandomRounds, NeverShowAPictureTwiceAtOnce) {
  const RandomRow r = GetParam();
  makeQueue(r.queue, 2);
  // A fixed seed keeps the draws, and so the checked rounds, the same on every run.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 400; ++i) draws.push_back(unit(gen));
  Rounds seen = rounds(r.monitors, 12);
  for (const auto& round : seen) {
    std::set<int> distinct(round.begin(), round.end());
    // A 0 would mean some monitor kept its old picture during a random round.
    EXPECT_FALSE(distinct.count(0));
    // Every monitor has a picture of its own, or the queue's every picture is up.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(std::min(r.queue, r.monitors)));
  }
  // The first pass shows every picture once before any repeats.
  if (r.queue % r.monitors == 0) {
    std::vector<int> pass;
    for (int i = 0; i < r.queue / r.monitors; ++i) pass.insert(pass.end(), seen[i].begin(), seen[i].end());
    EXPECT_EQ(std::set<int>(pass.begin(), pass.end()).size(), static_cast<size_t>(r.queue));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RandomRounds,
                         ::testing::Values(RandomRow{1, 1}, RandomRow{5, 1}, RandomRow{6, 2}, RandomRow{5, 2},
                                           RandomRow{6, 3}, RandomRow{7, 3}, RandomRow{2, 3}, RandomRow{1, 3}),
                         [](const auto& info) {
                           // Builds names such as "Queue6On2".
                           return "Queue" + std::to_string(info.param.queue) + "On" +
                                  std::to_string(info.param.monitors);
                         });

TEST_F(SequencerTest, MonitorRoundsStepOverMissingAndBrokenPictures) {
  makeQueue(3, 1);
  remove(2);
  // Two pictures left for three monitors: the third shows one again.
  EXPECT_EQ(rounds(3, 1), (Rounds{{1, 3, 1}}));
  // No file at all: every monitor keeps its picture, and the round ends.
  remove(1);
  remove(3);
  // A round with nothing to show still returns one pick per monitor, each with place 0.
  EXPECT_EQ(rounds(3, 1), (Rounds{{0, 0, 0}}));
}

TEST_F(SequencerTest, APictureThatDoesNotDecodeGivesItsMonitorTheNextOne) {
  makeQueue(4, 1);
  // File 2 fails to decode, so monitor 1 takes the next entry, 3. Round two goes on from there
  // with 4 and then wraps round to 1.
  EXPECT_EQ(rounds(2, 2, [](int file) { return file != 2; }), (Rounds{{1, 3}, {4, 1}}));
}

TEST_F(SequencerTest, WhenNoPictureDecodesEachEntryIsTriedOncePerRound) {
  makeQueue(4, 1);
  int tries = 0;
  // The predicate is never true, so every try fails; four tries for a four-entry queue show that
  // each entry is tried once and the round then gives up.
  EXPECT_EQ(rounds(3, 1, [&](int) { return ++tries < 0; }), (Rounds{{0, 0, 0}}));
  EXPECT_EQ(tries, 4);
}

TEST_F(SequencerTest, MonitorRoundsStopWhenTheSessionEnds) {
  makeQueue(4, 1);
  int prepared = 0;
  auto picks = ChooseForMonitors(ctx, 3, [&](int, int) {
    work.stopRequested = true;  // input during the first preparation
    // This always reports success, so only the stop request can end the round early.
    return ++prepared > 0;
  });
  // Because the stop request is checked before each later monitor, only the first monitor gets a
  // picture.
  EXPECT_EQ(prepared, 1);
  EXPECT_NE(picks[0].place, 0);
  EXPECT_EQ(picks[1].place, 0);
  EXPECT_EQ(picks[2].place, 0);
}

TEST_F(SequencerTest, APictureShownBeforeIsPreparedAgainWithoutMovingThePosition) {
  makeQueue(3, 1);
  // After these two choices the position rests on place 2.
  EXPECT_EQ(shows(2), (std::vector<int>{1, 2}));
  int again = 0;
  ctx.prepare = [&](int) {
    again = std::stoi(trimBlanks(world.state.entry.path).substr(trimBlanks(world.state.entry.path).rfind('/') + 1));
    return Int16{-1};
  };
  // Prepares place 1 again through the hook; the check after it shows that the position stays
  // where it was.
  EXPECT_EQ(PrepareShownAgain(ctx, queue::SlotOf(world.state.header, 1)), -1);
  EXPECT_EQ(again, 1);
  EXPECT_EQ(world.state.currentPosition, 2);
  remove(1);
  // Once the file is removed, or for slot 0, nothing is prepared and 0 is returned.
  EXPECT_EQ(PrepareShownAgain(ctx, queue::SlotOf(world.state.header, 1)), 0);
  EXPECT_EQ(PrepareShownAgain(ctx, 0), 0);
  // Since the position was not moved, the next in-turn choice continues with 3.
  EXPECT_EQ(shows(1), (std::vector<int>{3}));
}

}  // namespace
}  // namespace lumadex::saver
