// SPDX-License-Identifier: GPL-3.0-or-later
// The one mouse-move rule of the saver, for moves seen directly and moves
// the lock guard passes on alike.
#include "saver/move_rule.h"

#include <gtest/gtest.h>

namespace lumadex::saver {
namespace {

// The number of the move event that ends the session, moving one pixel a
// time and sending each position `repeats` times (repeats are no moves).
int endingMove(Int16 sensitivity, int repeats) {
  MoveRule rule;
  rule.startAt(100, 100);
  for (int n = 1; n <= 100; ++n) {
    bool ended = false;
    for (int r = 0; r < repeats; ++r) ended = rule.moved(100 + n, 100, sensitivity) || ended;
    if (ended) return n;
  }
  return -1;
}

TEST(MoveRule, TheSensitivityPlusSecondMoveEndsAndStandingStillNeverCounts) {
  for (Int16 s : {Int16{2}, Int16{6}, Int16{25}}) {
    EXPECT_EQ(endingMove(s, 1), s + 2) << s;
    EXPECT_EQ(endingMove(s, 5), s + 2) << s << ", every position sent five times";
  }
  MoveRule rule;
  rule.startAt(10, 10);
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(rule.moved(10, 10, 2));  // the start position: no move
  EXPECT_EQ(rule.counted(), 0);
}

TEST(MoveRule, ATimedChangeStartsTheCountAgain) {
  MoveRule rule;
  rule.startAt(0, 0);
  for (int i = 1; i <= 7; ++i) EXPECT_FALSE(rule.moved(i, 0, 6));
  rule.restart();
  for (int i = 8; i <= 14; ++i) EXPECT_FALSE(rule.moved(i, 0, 6));
  EXPECT_TRUE(rule.moved(15, 0, 6));
}

}  // namespace
}  // namespace lumadex::saver
