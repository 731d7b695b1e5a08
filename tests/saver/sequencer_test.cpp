// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/sequencer.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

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
  void makeQueue(int n, Int16 order) {
    ASSERT_TRUE(queue::OpenCurrentQueue(world.ctx));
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
      ctx.prepare = [&](int) {
        std::string p = trimBlanks(world.state.entry.path);
        shown = std::stoi(p.substr(p.rfind('/') + 1));
        return Int16{-1};
      };
      Int16 r = ChooseNextImage(ctx);
      out.push_back(r == -1 ? shown : 0);
    }
    return out;
  }
  void remove(int file) { std::filesystem::remove(world.dir / (std::to_string(file) + ".bmp")); }

  QueueWorld world;
  imaging::ImageWorkFlags work;
  bool choosing = false;
  std::deque<float> draws;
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
  world.state.currentPosition = 3;
  EXPECT_EQ(shows(4), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_FALSE(choosing);
}

TEST_F(SequencerTest, MissingFilesAreSkippedInQueueOrder) {
  makeQueue(3, 1);
  remove(2);
  EXPECT_EQ(shows(4), (std::vector<int>{1, 3, 1, 3}));
  remove(1);
  remove(3);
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
  EXPECT_EQ(shows(3), (std::vector<int>{1, 1, 1}));
}

TEST_F(SequencerTest, RefusesWhileWorkIsUnderwayOrTheQueueIsEmpty) {
  makeQueue(2, 1);
  world.state.currentPosition = 1;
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
  world.state.header.count = 0;
  EXPECT_EQ(shows(1), (std::vector<int>{0}));
}

TEST_F(SequencerTest, APreparationThatFailsGivesNothing) {
  makeQueue(2, 1);
  ctx.prepare = [](int) { return Int16{0}; };
  EXPECT_EQ(ChooseNextImage(ctx), 0);
  ctx.prepare = [this](int) -> Int16 {
    work.preparing = true;
    throw std::runtime_error("broken file");
  };
  EXPECT_EQ(ChooseNextImage(ctx), 0);
  EXPECT_FALSE(work.preparing);
  EXPECT_FALSE(choosing);
}

}  // namespace
}  // namespace lumadex::saver
