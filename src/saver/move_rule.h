// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The mouse-move rule that ends a session: move events are counted, not
// distance, and the session ends on the (sensitivity + 2)-th counted since
// the start or the last timed change. An event that does not move the
// pointer (the window system sends those when a window appears under it or
// takes a grab) is not the user's and is not counted. One rule for moves
// seen directly and for moves the lock guard passes on.
#pragma once

#include "common/numeric.h"

namespace lumadex::saver {

class MoveRule {
 public:
  // Where the pointer is when counting starts.
  void startAt(int x, int y) {
    x_ = x;
    y_ = y;
    count_ = 0;
  }
  // A move event with the pointer at (x, y), in screen coordinates: false
  // when the pointer did not move (not the user's; not to be counted).
  bool isMove(int x, int y) {
    if (x == x_ && y == y_) return false;
    x_ = x;
    y_ = y;
    return true;
  }
  // Counts a move; true when it ends the session with `sensitivity`.
  bool count(Int16 sensitivity) {
    if (count_ > sensitivity) return true;
    ++count_;
    return false;
  }
  // Both steps for one event.
  bool moved(int x, int y, Int16 sensitivity) { return isMove(x, y) && count(sensitivity); }
  // A timed change starts the count again.
  void restart() { count_ = 0; }
  int counted() const { return count_; }

 private:
  int x_ = -100000, y_ = -100000;
  int count_ = 0;
};

}  // namespace lumadex::saver
