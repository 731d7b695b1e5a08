// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/header_repair.h"

#include <algorithm>
#include <bitset>

#include "common/numeric.h"

namespace lumadex::queue {

void RepairPositionFloor(QueueHeader& h) {
  if (h.position < 0) h.position = 0;
}

void RepairCount(QueueHeader& h) {
  if (h.count < 0) h.count = 0;
  if (h.count > kMaxEntries) h.count = static_cast<Int16>(kMaxEntries);
}

void RepairPositionCeiling(QueueHeader& h) {
  if (h.position > h.count) h.position = h.count;
}

void RepairStartWithFirst(QueueHeader& h) {
  if (h.startWithFirst != kTrue16) h.startWithFirst = kFalse16;
}

namespace {
void clampOr(Int16& v, int lo, int hi, int replacement) {
  if (v < lo || v > hi) v = narrow16(replacement);
}
}  // namespace

void RepairResizeFields(QueueHeader& h, int sw, int sh) {
  clampOr(h.smallMethod, 0, 2, 2);
  clampOr(h.largeMethod, 0, 2, 2);
  clampOr(h.smallTarget, 0, 1, 0);
  clampOr(h.largeTarget, 0, 1, 0);
  clampOr(h.smallWidth, 32, 2 * sw, sw);
  clampOr(h.largeWidth, 32, 2 * sw, sw);
  clampOr(h.smallHeight, 32, 2 * sh, sh);
  clampOr(h.largeHeight, 32, 2 * sh, sh);
  clampOr(h.thresholdWidth, 32, sw, static_cast<int>(roundHalfEven(sw / 2.0)));
  clampOr(h.thresholdHeight, 32, sh, static_cast<int>(roundHalfEven(sh / 2.0)));
}

void RepairHeader(QueueHeader& h, int sw, int sh) {
  RepairPositionFloor(h);
  RepairCount(h);
  RepairPositionCeiling(h);
  RepairStartWithFirst(h);
  RepairResizeFields(h, sw, sh);
}

SlotProblems CheckSlots(const QueueHeader& h) {
  SlotProblems out;
  auto add = [&](std::string s) { out.problems.push_back(std::move(s)); };
  if (h.count < 0 || h.count > kMaxEntries) add("Count " + std::to_string(h.count) + " is outside 0..6000");
  if (h.freeCount < 0 || h.freeCount > kMaxEntries)
    add("FreeCount " + std::to_string(h.freeCount) + " is outside 0..6000");
  if (h.count + h.freeCount != kMaxEntries)
    add("Count + FreeCount is " + std::to_string(h.count + h.freeCount) + ", not 6000");
  std::bitset<layout::kSlotCount + 1> seen;
  auto visit = [&](const char* table, int index, Int16 token) {
    const int slot = DecodeSlot(token);
    if (slot < 1 || slot > kMaxEntries) {
      add(std::string(table) + "[" + std::to_string(index) + "] names slot " + std::to_string(slot) +
          ", outside 1..6000");
    } else if (seen[static_cast<size_t>(slot)]) {
      add(std::string(table) + "[" + std::to_string(index) + "] repeats slot " + std::to_string(slot));
    } else {
      seen.set(static_cast<size_t>(slot));
    }
  };
  const int count = std::clamp<int>(h.count, 0, kMaxEntries);
  const int freeCount = std::clamp<int>(h.freeCount, 0, kMaxEntries);
  for (int p = 1; p <= count; ++p) visit("OrderTable", p, h.orderTable[static_cast<size_t>(p - 1)]);
  for (int i = 1; i <= freeCount; ++i) visit("FreeSlots", i, h.freeSlots[static_cast<size_t>(i - 1)]);
  return out;
}

bool RebuildFreeStackIfInconsistent(QueueHeader& h) {
  if (CheckSlots(h).ok()) return false;
  std::bitset<layout::kSlotCount + 1> used;
  const int count = std::clamp<int>(h.count, 0, kMaxEntries);
  for (int p = 1; p <= count; ++p) {
    const int slot = DecodeSlot(h.orderTable[static_cast<size_t>(p - 1)]);
    if (slot >= 1 && slot <= kMaxEntries) used.set(static_cast<size_t>(slot));
  }
  int n = 0;
  for (int slot = kMaxEntries; slot >= 1; --slot)
    if (!used[static_cast<size_t>(slot)]) h.freeSlots[static_cast<size_t>(n++)] = EncodeSlot(slot);
  for (int i = n; i < kMaxEntries; ++i) h.freeSlots[static_cast<size_t>(i)] = 0;
  h.freeCount = static_cast<Int16>(n);
  return true;
}

}  // namespace lumadex::queue
