// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/row_handover.h"

#include <algorithm>
#include <climits>

namespace lumadex::imaging {
namespace {

// Rows the ring holds beyond the readers' windows: room for the decoder to
// run a few batches ahead of the slowest reader.
constexpr int kRingSlack = 64;

}  // namespace

bool RowHandover::announce(int width, int height, int colorDepth, int orientation) {
  std::unique_lock lock(mutex_);
  start_ = Start{width, height, colorDepth, orientation};
  announced_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return plan_ != Plan::kNone || stop_; });
  return plan_ == Plan::kRing && !stop_;
}

void RowHandover::attach(const Image& picture) {
  std::lock_guard lock(mutex_);
  pixels_ = picture.pixels.data();
  stride_ = picture.stride();
  slots_ = std::max(picture.height, 1);
  changed_.notify_all();
}

int RowHandover::lowestWanted() const {
  int low = INT_MAX;
  for (int l : lowest_) low = std::min(low, l);
  return low;
}

std::uint8_t* RowHandover::rowsToWrite(int y, int most, int& count) {
  std::unique_lock lock(mutex_);
  // The slot's earlier row is y - slots_: free once every reader is above it.
  if (!(stop_ || y - slots_ < lowestWanted())) {
    writerWaiting_ = true;
    changed_.wait(lock, [&] { return stop_ || y - slots_ < lowestWanted(); });
    writerWaiting_ = false;
  }
  count = 0;
  if (stop_) return nullptr;
  const long free = std::min<long>({static_cast<long>(lowestWanted()) + slots_ - y, slots_ - y % slots_,
                                     static_cast<long>(start_.height) - y});
  count = static_cast<int>(std::clamp<long>(free, 1, std::max(most, 1)));
  return ring_.data() + stride_ * static_cast<std::size_t>(y % slots_);
}

void RowHandover::rowsDone(int rows) {
  std::lock_guard lock(mutex_);
  rows_ = rows;
  // Readers are woken once for a batch of rows, not for every row: they
  // resample faster than the decoder decodes, so that they would otherwise
  // sleep and wake again for each one.
  for (int at : wakeAt_) {
    if (rows_ >= at) {
      changed_.notify_all();
      break;
    }
  }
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
  changed_.notify_all();
}

bool RowHandover::waitUntil(const std::function<bool()>& ready, const std::function<bool()>& idle) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return (idle && ticks_ > answered_) || ready() || ended_; });
      if (idle && ticks_ > answered_) {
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
  if (!waitUntil([this] { return announced_; }, idle)) return std::nullopt;
  std::lock_guard lock(mutex_);
  return start_;
}

void RowHandover::keepWhole() {
  std::lock_guard lock(mutex_);
  if (plan_ != Plan::kNone) return;
  plan_ = Plan::kWhole;
  lowest_.assign(1, 0);
  wakeAt_.assign(1, INT_MAX);
  changed_.notify_all();
}

void RowHandover::passThroughRing(int readers, int window) {
  std::lock_guard lock(mutex_);
  if (plan_ != Plan::kNone || !announced_) return;
  window_ = std::max(window, 1);
  slots_ = std::min(std::max(start_.height, 1), window_ + kRingSlack);
  stride_ = static_cast<std::size_t>(std::max(start_.width, 0)) * Image::kBytesPerPixel;
  ring_.assign(stride_ * static_cast<std::size_t>(slots_), 0);
  pixels_ = ring_.data();
  lowest_.assign(static_cast<std::size_t>(std::max(readers, 1)), 0);
  wakeAt_.assign(lowest_.size(), INT_MAX);
  plan_ = Plan::kRing;
  changed_.notify_all();
}

const std::uint8_t* RowHandover::waitForRow(int y, const std::function<bool()>& idle, int reader) {
  {
    std::lock_guard lock(mutex_);
    if (reader < 0 || static_cast<std::size_t>(reader) >= lowest_.size()) return nullptr;
    // Rows more than a window below this one will not be asked for again:
    // their slots may take new rows.
    const int low = std::max(lowest_[reader], y - window_ + 1);
    if (low != lowest_[reader]) {
      lowest_[reader] = low;
      if (writerWaiting_) changed_.notify_all();
    }
    // A row already there, with no tick waiting for the events, is handed
    // out at once.
    if (y < rows_ && pixels_ && !(idle && ticks_ > answered_))
      return pixels_ + stride_ * static_cast<std::size_t>(y % slots_);
    // While it waits, the decoder wakes it once a batch of rows is there.
    wakeAt_[reader] = std::min(y + kRowsAtOnce, start_.height);
  }
  const bool came = waitUntil([this, y] { return y < rows_ && pixels_ != nullptr; }, idle);
  std::lock_guard lock(mutex_);
  wakeAt_[reader] = INT_MAX;
  if (!came) return nullptr;
  return pixels_ + stride_ * static_cast<std::size_t>(y % slots_);
}

void RowHandover::readerDone(int reader) {
  std::lock_guard lock(mutex_);
  if (reader < 0 || static_cast<std::size_t>(reader) >= lowest_.size()) return;
  lowest_[reader] = INT_MAX;
  wakeAt_[reader] = INT_MAX;
  changed_.notify_all();
}

bool RowHandover::waitForEnd(const std::function<bool()>& idle) {
  return waitUntil([this] { return ended_; }, idle);
}

}  // namespace lumadex::imaging
