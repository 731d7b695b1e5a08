// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The pictures one monitor has shown, for the slideshow keys: the last 100,
// oldest first, with the one on screen marked. Going back and forth moves
// the mark; a new picture from the queue drops those after the mark.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace lumadex::saver {

class PictureHistory {
 public:
  static constexpr std::size_t kLength = 100;

  // A new picture from the queue (its slot) is on screen.
  void shown(int slot);
  // The picture before the one on screen, now marked as on screen; nothing
  // at the start of the history (the picture on screen stays).
  std::optional<int> back();
  // After going back: the picture after the one on screen, now marked as on
  // screen; nothing when the newest is on screen (a new one is due).
  std::optional<int> forward();
  // Undoes the last back() or forward() when its picture could not be shown.
  void undo(int step);

  std::size_t size() const { return slots_.size(); }
  // The slot on screen; 0 when nothing has been shown.
  int current() const { return slots_.empty() ? 0 : slots_[at_]; }

 private:
  std::deque<int> slots_;
  std::size_t at_ = 0;  // index of the picture on screen
};

}  // namespace lumadex::saver
