// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The process-wide values of the current queue, in one object that the
// program owns and passes by reference.
#pragma once

#include <string>
#include <vector>

#include "common/numeric.h"
#include "queue/paths.h"
#include "queue/records.h"

namespace lumadex::queue {

// A header field that opening repaired in memory and no header write has
// carried into the file yet: the value the file held and the repaired one.
struct PendingRepair {
  Int16 QueueHeader::*field;
  Int16 was;
  Int16 now;
};

struct QueueState {
  QueueHeader header;          // the current queue's header
  QueueEntry entry;            // the current entry: every read fills it, every write stores it
  Int16 currentPosition = 0;   // the sequencer's position, copied to Position after each image
  // Flags by position (element 0 unused); the upper bound only grows.
  std::vector<Int16> shownFlags;
  bool fileBusy = false;       // a record transfer or an open is in progress
  bool corruptionReported = false;
  std::string relinkFolder;    // trimmed copies of the header folders;
  std::string imageFolder;     // empty ones replaced by the home folder
  PathParts pathParts;
  bool listFilling = false;    // a list walk is running
  bool listFilled = false;     // the list holds the whole queue
  // Repairs made at open; the next header write applies each one whose
  // field the file still holds unrepaired, then they are done.
  std::vector<PendingRepair> pendingRepairs;

  // Upper bound of shownFlags (0 when it has no elements).
  int shownUpperBound() const { return shownFlags.empty() ? 0 : static_cast<int>(shownFlags.size()) - 1; }
  // Enlarges shownFlags to count + 100 when count exceeds its upper bound.
  void growShownFlags(int count) {
    if (shownFlags.empty() || count > shownUpperBound()) shownFlags.resize(static_cast<size_t>(count) + 101, 0);
  }
};

// Raises a busy flag for its lifetime; acquired() is false when the flag was
// already up, and then the guard leaves it alone.
class BusyGuard {
 public:
  explicit BusyGuard(bool& flag) : flag_(flag), acquired_(!flag) {
    if (acquired_) flag_ = true;
  }
  ~BusyGuard() {
    if (acquired_) flag_ = false;
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  bool acquired() const { return acquired_; }

 private:
  bool& flag_;
  bool acquired_;
};

}  // namespace lumadex::queue
