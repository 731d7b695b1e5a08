// SPDX-License-Identifier: GPL-3.0-or-later
// Header repairs on open and the rebuild of a damaged free stack.
#include <gtest/gtest.h>

#include "queue/header_repair.h"

namespace lumadex::queue {
namespace {

// field is a pointer to an Int16 member of QueueHeader, so one test body can set and check
// whichever field the row names.
struct RepairRow {
  const char* name;
  Int16 QueueHeader::*field;
  Int16 stored;
  Int16 repaired;
};

// A header that is sound on a 640 x 480 screen, so each row changes one field.
QueueHeader soundHeader() {
  // Thresholds are half the screen and both sizes equal the screen, so each of them is in range
  // before a row alters one field.
  QueueHeader h;
  InitQueueHeader(h);
  h.smallWidth = h.largeWidth = 640;
  h.smallHeight = h.largeHeight = 480;
  h.thresholdWidth = 320;
  h.thresholdHeight = 240;
  h.startWithFirst = -1;
  return h;
}

class RepairTest : public ::testing::TestWithParam<RepairRow> {};
// From the rows: a threshold of 0, above the screen or 31 falls back to half the screen, while one
// equal to the screen stays. A size up to twice the screen (1280 on 640) stays, but 5000, or 961
// on a height of 480, becomes the screen size. Methods outside the range become 2 and targets
// become 0. startWithFirst 1 becomes 0. Count is clamped into 0..6000, and a negative position
// becomes 0.
TEST_P(RepairTest, OutOfRangeValueIsReplaced) {
  QueueHeader h = soundHeader();
  h.*GetParam().field = GetParam().stored;
  RepairHeader(h, 640, 480);
  EXPECT_EQ(h.*GetParam().field, GetParam().repaired);
}
INSTANTIATE_TEST_SUITE_P(
    Fields, RepairTest,
    ::testing::Values(RepairRow{"ThresholdWidthZero", &QueueHeader::thresholdWidth, 0, 320},
                      RepairRow{"ThresholdWidthAboveScreen", &QueueHeader::thresholdWidth, 641, 320},
                      RepairRow{"ThresholdWidthAtScreen", &QueueHeader::thresholdWidth, 640, 640},
                      RepairRow{"ThresholdHeight31", &QueueHeader::thresholdHeight, 31, 240},
                      RepairRow{"SmallWidth5000", &QueueHeader::smallWidth, 5000, 640},
                      RepairRow{"SmallWidthTwiceScreen", &QueueHeader::smallWidth, 1280, 1280},
                      RepairRow{"LargeHeight961", &QueueHeader::largeHeight, 961, 480},
                      RepairRow{"LargeWidth32", &QueueHeader::largeWidth, 32, 32},
                      RepairRow{"SmallMethod3", &QueueHeader::smallMethod, 3, 2},
                      RepairRow{"LargeMethodNegative", &QueueHeader::largeMethod, -1, 2},
                      RepairRow{"SmallTarget2", &QueueHeader::smallTarget, 2, 0},
                      RepairRow{"LargeTargetNegative", &QueueHeader::largeTarget, -1, 0},
                      RepairRow{"StartWithFirstOne", &QueueHeader::startWithFirst, 1, 0},
                      RepairRow{"CountNegative", &QueueHeader::count, -5, 0},
                      RepairRow{"CountHuge", &QueueHeader::count, 32000, 6000},
                      RepairRow{"PositionNegative", &QueueHeader::position, -3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A position past the count is pulled back to the count, 9 to 5 here. The odd 641 x 483 screen
// makes the default thresholds land on halves, which exposes the rounding rule once both
// thresholds are zeroed.
TEST(Repair, PositionFollowsCountAndThresholdHalvesRoundToEven) {
  QueueHeader h = soundHeader();
  h.count = 5;
  h.position = 9;
  RepairHeader(h, 641, 483);
  EXPECT_EQ(h.position, 5);
  EXPECT_EQ(h.thresholdWidth, 320);   // unchanged, in range
  h.thresholdWidth = 0;
  h.thresholdHeight = 0;
  RepairHeader(h, 641, 483);
  EXPECT_EQ(h.thresholdWidth, 320);   // 320.5 to the even neighbour
  EXPECT_EQ(h.thresholdHeight, 242);  // 241.5 to the even neighbour
}

// With two slots taken the stack is consistent, so the rebuild reports false and the whole header
// still compares equal to the copy taken before.
TEST(FreeStack, SoundHeaderIsLeftAlone) {
  QueueHeader h;
  InitQueueHeader(h);
  h.count = 2;
  TakeFreeSlot(h, 1);
  TakeFreeSlot(h, 2);
  const QueueHeader before = h;
  EXPECT_FALSE(RebuildFreeStackIfInconsistent(h));
  EXPECT_EQ(h, before);
}

struct DamageRow {
  const char* name;
  void (*damage)(QueueHeader&);
};
class FreeStackDamage : public ::testing::TestWithParam<DamageRow> {};
// Three slots are taken, one damage from the rows is applied, and the rebuild must restore a stack
// of the 5997 unused slots. The order table, copied beforehand, must stay untouched. Index 5996 is
// freeCount - 1, the top of the stack.
TEST_P(FreeStackDamage, IsRebuiltFromTheSlotsNotInUse) {
  QueueHeader h;
  InitQueueHeader(h);
  h.count = 3;
  for (int p = 1; p <= 3; ++p) TakeFreeSlot(h, p);
  GetParam().damage(h);
  EXPECT_FALSE(CheckSlots(h).ok());
  const SlotTokens order = h.orderTable;
  EXPECT_TRUE(RebuildFreeStackIfInconsistent(h));
  EXPECT_TRUE(CheckSlots(h).ok()) << CheckSlots(h).problems.front();
  EXPECT_EQ(h.freeCount, 5997);
  EXPECT_EQ(DecodeSlot(h.freeSlots[5996]), 4);  // lowest free slot on top
  EXPECT_EQ(h.orderTable, order);
}
// TokenTwice puts slot 2, already used by the order table, on top of the stack. SlotBeyond6000
// stores a slot past the table, and the two count rows push freeCount outside 0..6000.
INSTANTIATE_TEST_SUITE_P(
    Damage, FreeStackDamage,
    ::testing::Values(DamageRow{"FreeCountTooHigh", [](QueueHeader& h) { h.freeCount = 6000; }},
                      DamageRow{"FreeCountNegative", [](QueueHeader& h) { h.freeCount = -7; }},
                      DamageRow{"TokenTwice", [](QueueHeader& h) { h.freeSlots[5996] = EncodeSlot(2); }},
                      DamageRow{"SlotBeyond6000", [](QueueHeader& h) { h.freeSlots[0] = EncodeSlot(6001); }},
                      DamageRow{"SlotZero", [](QueueHeader& h) { h.freeSlots[10] = 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Count is raised before each TakeFreeSlot so every new slot lands at position p. MovePosition(1,
// 4) shifts positions 2 to 4 up by one, so position 1 then holds slot 2 and position 4 holds slot
// 1; moving back restores the order.
TEST(FreeStack, ReleasingAndExchangingKeepTheInvariants) {
  QueueHeader h;
  InitQueueHeader(h);
  for (int p = 1; p <= 5; ++p) {
    h.count = static_cast<Int16>(p);
    TakeFreeSlot(h, p);
  }
  EXPECT_TRUE(MovePosition(h, 1, 4));
  EXPECT_EQ(SlotOf(h, 1), 2);
  EXPECT_EQ(SlotOf(h, 4), 1);
  EXPECT_TRUE(MovePosition(h, 4, 1));
  EXPECT_EQ(SlotOf(h, 1), 1);
  EXPECT_TRUE(ExchangePositions(h, 2, 5));
  EXPECT_EQ(SlotOf(h, 2), 5);
  // Position 0 and position 6, beyond a count of 5, are refused by both exchange and release.
  EXPECT_FALSE(ExchangePositions(h, 0, 5));
  EXPECT_FALSE(ReleasePosition(h, 6));
  h.position = 0;
  EXPECT_TRUE(ReleasePosition(h, 1));
  EXPECT_EQ(h.position, 0);  // never below 0
  EXPECT_TRUE(CheckSlots(h).ok());
}

}  // namespace
}  // namespace lumadex::queue
