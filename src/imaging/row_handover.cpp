// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/row_handover.h"

#include <algorithm>

namespace lumadex::imaging {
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
  // The reader is woken once for a batch of rows, not for every row: it
  // resamples faster than the decoder decodes, so that it would otherwise
  // sleep and wake again for each one.
  if (rows_ >= wakeAt_) changed_.notify_all();
}

void RowHandover::tick() {
  std::lock_guard lock(mutex_);
  ++ticks_;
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
      changed_.wait(lock, [&] { return ticks_ > answered_ || ready() || ended_; });
      if (ticks_ > answered_) {
        ++answered_;
      } else {
        return ready();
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
  {
    std::lock_guard lock(mutex_);
    wakeAt_ = std::min(y + kRowsAtOnce, start_.height);
  }
  if (!waitUntil([this, y] { return y < rows_; }, idle)) return nullptr;
  std::lock_guard lock(mutex_);
  return pixels_ + stride_ * static_cast<std::size_t>(y);
}

bool RowHandover::waitForEnd(const std::function<bool()>& idle) {
  return waitUntil([this] { return ended_; }, idle);
}

}  // namespace lumadex::imaging
