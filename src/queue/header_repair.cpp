// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/header_repair.h"

#include <algorithm>
#include <bitset>

#include "common/numeric.h"
#include "queue/state.h"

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
// Out-of-range values are replaced, not clamped to the nearer bound: with sw = 1024, a width of 20
// or 3000 both become 1024.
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
  // The replacement is half the screen, rounded half-even: sw = 1025 gives 512.5, which becomes
  // 512.
  clampOr(h.thresholdWidth, 32, sw, static_cast<int>(roundHalfEven(sw / 2.0)));
  clampOr(h.thresholdHeight, 32, sh, static_cast<int>(roundHalfEven(sh / 2.0)));
}

// Count is clamped before the ceiling repair, so Position is compared with the repaired Count
// rather than a stored negative or oversized one.
void RepairHeader(QueueHeader& h, int sw, int sh) {
  RepairPositionFloor(h);
  RepairCount(h);
  RepairPositionCeiling(h);
  RepairStartWithFirst(h);
  RepairResizeFields(h, sw, sh);
}

// Compacts in place: the write index `kept` never passes the read index p - 1, so no token is
// overwritten before it is read. Example: slots A B A C B with Position 4 drops positions 3 and 5.
// One of those is at or before Position, so Count becomes 3 and Position becomes 3. Tokens whose
// slot is out of range are kept and never counted as repeats.
int RemoveRepeatedSlots(QueueHeader& h) {
  std::bitset<layout::kSlotCount + 1> seen;
  const int count = std::clamp<int>(h.count, 0, kMaxEntries);
  const int shown = h.position;
  int kept = 0, removed = 0, removedUpToShown = 0;
  for (int p = 1; p <= count; ++p) {
    const Int16 token = h.orderTable[static_cast<size_t>(p - 1)];
    const int slot = DecodeSlot(token);
    const bool valid = slot >= 1 && slot <= kMaxEntries;
    if (valid && seen[static_cast<size_t>(slot)]) {
      ++removed;
      if (p <= shown) ++removedUpToShown;
      continue;
    }
    if (valid) seen.set(static_cast<size_t>(slot));
    h.orderTable[static_cast<size_t>(kept++)] = token;
  }
  // With nothing removed, the table and fields stay untouched.
  if (removed == 0) return 0;
  // Zeroes the positions freed at the end of the old Count.
  for (int i = kept; i < count; ++i) h.orderTable[static_cast<size_t>(i)] = 0;
  h.count = static_cast<Int16>(kept);
  h.position = static_cast<Int16>(std::clamp(shown - removedUpToShown, 0, kept));
  return removed;
}

namespace {

// The header fields whose repair at open is carried into the file later.
// Count and Position are not among them: every header write repairs those
// anyway, and the saver moves Position all the time.
constexpr Int16 QueueHeader::*kRepairedFields[] = {
    &QueueHeader::startWithFirst, &QueueHeader::smallMethod,    &QueueHeader::largeMethod,
    &QueueHeader::smallTarget,    &QueueHeader::largeTarget,    &QueueHeader::smallWidth,
    &QueueHeader::largeWidth,     &QueueHeader::smallHeight,    &QueueHeader::largeHeight,
    &QueueHeader::thresholdWidth, &QueueHeader::thresholdHeight};

}  // namespace

void NoteRepairs(const QueueHeader& before, const QueueHeader& after, std::vector<PendingRepair>& pending) {
  pending.clear();
  // Only fields that differ are recorded, each with its value before and after repair.
  for (auto field : kRepairedFields)
    if (before.*field != after.*field) pending.push_back({field, before.*field, after.*field});
}

void ApplyPendingRepairs(QueueHeader& h, const std::vector<PendingRepair>& pending) {
  for (const PendingRepair& r : pending)
    if (h.*(r.field) == r.was) h.*(r.field) = r.now;
}

SlotProblems CheckSlots(const QueueHeader& h) {
  SlotProblems out;
  auto add = [&](std::string s) { out.problems.push_back(std::move(s)); };
  if (h.count < 0 || h.count > kMaxEntries) add("Count " + std::to_string(h.count) + " is outside 0..6000");
  if (h.freeCount < 0 || h.freeCount > kMaxEntries)
    add("FreeCount " + std::to_string(h.freeCount) + " is outside 0..6000");
  // Checked on the raw values, so a negative Count can still add up to the total.
  if (h.count + h.freeCount != kMaxEntries)
    add("Count + FreeCount is " + std::to_string(h.count + h.freeCount) + ", not 6000");
  // One bitset covers both tables, so a slot in the order table and also on the free stack is
  // reported as a repeat under FreeSlots.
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
  // Both tables are scanned only up to clamped counts, keeping reads inside the arrays even when a
  // count problem was just reported.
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
    // Out-of-range tokens mark nothing as used, so their slots may still go onto the free stack.
    if (slot >= 1 && slot <= kMaxEntries) used.set(static_cast<size_t>(slot));
  }
  int n = 0;
  // Walks from the highest slot down, so freeSlots[0] holds the highest unused slot and
  // freeSlots[n - 1] the lowest.
  for (int slot = kMaxEntries; slot >= 1; --slot)
    if (!used[static_cast<size_t>(slot)]) h.freeSlots[static_cast<size_t>(n++)] = EncodeSlot(slot);
  // Entries past the new FreeCount are zeroed.
  for (int i = n; i < kMaxEntries; ++i) h.freeSlots[static_cast<size_t>(i)] = 0;
  h.freeCount = static_cast<Int16>(n);
  return true;
}

}  // namespace lumadex::queue
