// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Repairs applied to a header read at open, and the slot invariants: every
// token used once, every slot inside 1..6000, Count + FreeCount = 6000.
#pragma once

#include <string>
#include <vector>

#include "queue/records.h"

namespace lumadex::queue {

// Position not below 0.
void RepairPositionFloor(QueueHeader& h);
// Count inside 0..6000 (a count above the table would index past it).
void RepairCount(QueueHeader& h);
// Position not above Count.
void RepairPositionCeiling(QueueHeader& h);
// StartWithFirst other than -1 becomes 0.
void RepairStartWithFirst(QueueHeader& h);
// Methods, targets, fixed sizes and thresholds against the screen size.
void RepairResizeFields(QueueHeader& h, int screenWidth, int screenHeight);
// All of the above in the order a header is repaired at open.
void RepairHeader(QueueHeader& h, int screenWidth, int screenHeight);

// What is wrong with the slot bookkeeping of a header; empty when sound.
struct SlotProblems {
  std::vector<std::string> problems;
  bool ok() const { return problems.empty(); }
};
SlotProblems CheckSlots(const QueueHeader& h);

// An order table that lists one slot at two positions would show one entry
// twice, and deleting either would remove the other's position. Keeps the
// first position of every slot and closes up the rest (Count falls; Position
// follows the positions that go). Returns the number of positions removed.
// Count must already be inside 0..6000.
int RemoveRepeatedSlots(QueueHeader& h);

// Notes in `pending` each field that the repairs of an open changed (the
// file's value and the repaired one), so that the next header write can
// carry the repair into the file.
struct PendingRepair;
void NoteRepairs(const QueueHeader& before, const QueueHeader& after, std::vector<PendingRepair>& pending);
// Applies noted repairs to a header read from the file: a field still holding
// the value it held at open takes the repaired value; a field another editor
// has changed since is left to that editor.
void ApplyPendingRepairs(QueueHeader& h, const std::vector<PendingRepair>& pending);

// When Count + FreeCount is not 6000 or a token is repeated or names no
// slot, rebuilds the free stack from the slots the order table does not use
// (lowest slot on top). The order table is left as it is. Returns true when
// it rebuilt. Count must already be inside 0..6000.
bool RebuildFreeStackIfInconsistent(QueueHeader& h);

}  // namespace lumadex::queue
