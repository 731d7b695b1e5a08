// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/picture_history.h"

namespace lumadex::saver {

void PictureHistory::shown(int slot) {
  // Slots after the mark are dropped before the new one is appended.
  if (!slots_.empty()) slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(at_) + 1, slots_.end());
  slots_.push_back(slot);
  // The 101st entry pushes out the oldest; the mark then lands on the newest.
  if (slots_.size() > kLength) slots_.pop_front();
  at_ = slots_.size() - 1;
}

std::optional<int> PictureHistory::back() {
  if (slots_.empty() || at_ == 0) return std::nullopt;
  return slots_[--at_];
}

std::optional<int> PictureHistory::forward() {
  if (slots_.empty() || at_ + 1 >= slots_.size()) return std::nullopt;
  return slots_[++at_];
}

void PictureHistory::undo(int step) {
  // A negative step reverses back() and a positive one reverses forward(), each kept inside the
  // deque.
  if (step < 0 && at_ + 1 < slots_.size()) ++at_;
  if (step > 0 && at_ > 0) --at_;
}

}  // namespace lumadex::saver
