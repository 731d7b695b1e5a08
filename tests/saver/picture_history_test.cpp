// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/picture_history.h"

#include <gtest/gtest.h>

namespace lumadex::saver {
namespace {

TEST(PictureHistory, BackThenForwardReturnsToTheSamePicture) {
  PictureHistory h;
  EXPECT_EQ(h.back(), std::nullopt);  // nothing shown yet
  for (int slot : {10, 20, 30}) h.shown(slot);
  EXPECT_EQ(h.back(), 20);
  EXPECT_EQ(h.back(), 10);
  // At the start of the history the picture on screen stays.
  EXPECT_EQ(h.back(), std::nullopt);
  EXPECT_EQ(h.current(), 10);
  EXPECT_EQ(h.forward(), 20);
  EXPECT_EQ(h.forward(), 30);
  EXPECT_EQ(h.forward(), std::nullopt);  // the newest: a new picture is due
  EXPECT_EQ(h.current(), 30);
}

TEST(PictureHistory, ANewPictureAfterGoingBackDropsTheLaterOnes) {
  PictureHistory h;
  for (int slot : {1, 2, 3}) h.shown(slot);
  EXPECT_EQ(h.back(), 2);
  h.shown(7);
  EXPECT_EQ(h.forward(), std::nullopt);
  EXPECT_EQ(h.back(), 2);
  EXPECT_EQ(h.back(), 1);
}

TEST(PictureHistory, KeepsTheLastHundredAndUndoesAFailedStep) {
  PictureHistory h;
  for (int slot = 1; slot <= 150; ++slot) h.shown(slot);
  EXPECT_EQ(h.size(), PictureHistory::kLength);
  int steps = 0;
  while (h.back()) ++steps;
  EXPECT_EQ(steps, 99);
  EXPECT_EQ(h.current(), 51);
  // A picture that could not be shown again leaves the mark where it was.
  EXPECT_EQ(h.forward(), 52);
  h.undo(+1);
  EXPECT_EQ(h.current(), 51);
  EXPECT_EQ(h.back(), std::nullopt);
}

}  // namespace
}  // namespace lumadex::saver
