// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Paint drops: the area is cut into narrow drips that each start at a random
// moment in the first half of the effect and run down, speeding up as they
// fall, to reach the bottom on the last frame.
#include <algorithm>
#include <vector>

#include "qvolib32/effects.h"

namespace lumadex::qvo {
namespace {

// About this many drips across the area, whatever its width.
constexpr int kDrips = 128;

class DropPaint final : public Effect {
 public:
  DropPaint(const Rect& area, int frames, std::uint32_t seed)
      : area_(area), frames_(frames), dripWidth_(std::max(1, (area.w + kDrips - 1) / kDrips)) {
    const int drips = (area.w + dripWidth_ - 1) / dripWidth_;
    SplitMix random(seed ^ 0x5EEDD809u);
    start_.resize(static_cast<size_t>(drips));
    for (int& s : start_) s = static_cast<int>(random.below(static_cast<std::uint64_t>(frames_ / 2 + 1)));
  }

  int frameCount() const override { return frames_; }

  void paintFrame(int frame, Canvas& canvas) override {
    for (size_t d = 0; d < start_.size(); ++d) {
      const long long from = depth(start_[d], frame - 1), to = depth(start_[d], frame);
      if (to > from)
        canvas.reveal({area_.x + static_cast<int>(d) * dripWidth_, area_.y + static_cast<int>(from),
                       dripWidth_, static_cast<int>(to - from)});
    }
  }

 private:
  // How far a drip that starts after `start` frames has run after `frame`
  // frames: it falls with the square of its time, rounded up, and is at the
  // bottom on the last frame.
  long long depth(int start, int frame) const {
    if (frame <= start) return 0;
    if (frame >= frames_) return area_.h;
    const long long t = frame - start, total = frames_ - start;
    return (area_.h * t * t + total * total - 1) / (total * total);
  }

  Rect area_;
  int frames_;
  int dripWidth_;
  std::vector<int> start_;
};

}  // namespace

std::unique_ptr<Effect> makeDropPaint(const Rect& area, int count, std::uint32_t seed) {
  return std::make_unique<DropPaint>(area, frameBudget(count), seed);
}

}  // namespace lumadex::qvo
