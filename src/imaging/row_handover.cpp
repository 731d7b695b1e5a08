// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/row_handover.h"

#include <chrono>

namespace lumadex::imaging {
namespace {

// How long the user waits before it runs its idle work (events) again while
// no row comes: short enough that input is handled at once.
constexpr auto kIdleEvery = std::chrono::milliseconds(10);

}  // namespace

void RowHandover::begin(const Image& picture, int orientation) {
  std::lock_guard lock(mutex_);
  pixels_ = picture.pixels.data();
  stride_ = picture.stride();
  start_ = Start{picture.width, picture.height, picture.colorDepth, orientation};
  changed_.notify_all();
}

void RowHandover::rowsDone(int rows) {
  std::lock_guard lock(mutex_);
  rows_ = rows;
  changed_.notify_all();
}

void RowHandover::keep(Image picture) {
  std::lock_guard lock(mutex_);
  kept_ = std::move(picture);
}

void RowHandover::end() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

bool RowHandover::stopAsked() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

void RowHandover::stop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
}

bool RowHandover::waitUntil(const std::function<bool()>& ready, const std::function<bool()>& idle) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The idle work is due after every rowsPerIdle rows the decoder
      // finishes, and whenever the wait has gone on for kIdleEvery.
      auto due = [this] { return rows_ >= idleRows_ + rowsPerIdle_; };
      if (!ready() && !ended_ && !due())
        changed_.wait_for(lock, kIdleEvery, [&] { return ready() || ended_ || due(); });
      if (due()) {
        idleRows_ = rows_;
      } else if (ready()) {
        return true;
      } else if (ended_) {
        return false;
      }
    }
    if (idle && !idle()) {
      stop();
      return false;
    }
  }
}

std::optional<RowHandover::Start> RowHandover::waitForStart(const std::function<bool()>& idle) {
  if (!waitUntil([this] { return pixels_ != nullptr; }, idle)) return std::nullopt;
  std::lock_guard lock(mutex_);
  return start_;
}

const std::uint8_t* RowHandover::waitForRow(int y, const std::function<bool()>& idle) {
  if (!waitUntil([this, y] { return y < rows_; }, idle)) return nullptr;
  std::lock_guard lock(mutex_);
  return pixels_ + stride_ * static_cast<std::size_t>(y);
}

bool RowHandover::waitForEnd(const std::function<bool()>& idle) {
  return waitUntil([this] { return ended_; }, idle);
}

}  // namespace lumadex::imaging
