// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "qvolib32/transition.h"

#include <algorithm>
#include <utility>

namespace lumadex::qvo {

int frameBudget(long long natural) {
  return static_cast<int>(std::clamp<long long>(natural, kMinFrames, kMaxFrames));
}

long long PieceEffect::piecesAfter(int frame) const {
  if (frame <= 0 || frames_ <= 0) return 0;
  if (frame >= frames_) return pieces_;
  // Rounded up so that every frame of a short sequence shows something new
  // as early as possible, and the last frame lands exactly on the end.
  return (pieces_ * frame + frames_ - 1) / frames_;
}

void PieceEffect::paintFrame(int frame, Canvas& canvas) {
  const long long end = piecesAfter(frame);
  for (long long i = piecesAfter(frame - 1); i < end; ++i) canvas.reveal(piece(i));
}

Transition::Transition(Canvas canvas, std::unique_ptr<Effect> effect)
    : canvas_(std::move(canvas)), effect_(std::move(effect)) {
  // An area with nothing in it needs no frames at all.
  if (canvas_.area().empty()) effect_.reset();
}

int Transition::frameCount() const { return effect_ ? effect_->frameCount() : 0; }

StepResult Transition::step() {
  if (done()) return {true, 0, {}};
  ++frame_;
  effect_->paintFrame(frame_, canvas_);
  const DirtyParts parts = canvas_.takeDirty();
  return {done(), done() ? 0 : kFrameIntervalMicros, parts};
}

int runToEnd(Transition& transition, FrameSink& sink) {
  int shown = 0;
  while (!transition.done()) {
    sink.present(transition.step().parts.bounds());
    ++shown;
  }
  return shown;
}

}  // namespace lumadex::qvo
