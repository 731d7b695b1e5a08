// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A transition is a step machine: started from its arguments, it paints one
// frame into the target per step() and says when the picture is complete.
// It never sleeps or waits; whoever drives it owns the loop and the frame
// clock (the window at its refresh rate, or runToEnd() as fast as the frame
// sink lets it).
#pragma once

#include <cstdint>
#include <memory>

#include "qvolib32/canvas.h"
#include "qvolib32/surface.h"

namespace lumadex::qvo {

// The painters are timed for this many frames a second.
inline constexpr int kFrameRateHz = 60;
inline constexpr int kFrameIntervalMicros = 1000000 / kFrameRateHz;
// Every animated effect lasts between one and two seconds at that rate.
inline constexpr int kMinFrames = kFrameRateHz;
inline constexpr int kMaxFrames = 2 * kFrameRateHz;
// Length of the effects whose arguments carry no count or step.
inline constexpr int kPlainFrames = 90;

// The frame count of an effect whose own arithmetic asks for `natural`
// frames, kept within one to two seconds.
int frameBudget(long long natural);

// The numeric arguments of all the painters, by meaning. Each routine reads
// the ones it takes; `step` is what the routine receives in its step
// position (for the venetian blinds, the blind size).
struct EffectArgs {
  std::int32_t x = 0, y = 0;
  std::int32_t width = 0, height = 0;
  std::int32_t areaWidth = 0, areaHeight = 0;
  std::int32_t step = 1;
  std::int32_t count = 0;
  std::int32_t target = 1;      // 1 full screen, 2 hosted preview
  std::int32_t background = 0;  // colour value, red in the low byte
  // Seeds the random look of the dissolve and the paint drops; the same seed
  // gives the same animation.
  std::uint32_t seed = 0;

  Placement placement() const {
    return {x, y, width, height, areaWidth, areaHeight, background};
  }
};

// What one effect does frame by frame. Frames are numbered from 1 to
// frameCount(); painting frame k keeps everything frames 1 to k-1 revealed,
// and after the last frame the whole area is revealed.
class Effect {
 public:
  virtual ~Effect() = default;
  virtual int frameCount() const = 0;
  virtual void paintFrame(int frame, Canvas& canvas) = 0;
};

// An effect that reveals a fixed sequence of pieces (rows, strips, cells) in
// order, spread evenly over its frames.
class PieceEffect : public Effect {
 public:
  PieceEffect(long long pieces, int frames) : pieces_(pieces), frames_(frames) {}
  int frameCount() const override { return frames_; }
  void paintFrame(int frame, Canvas& canvas) override;
  // Pieces revealed once `frame` frames are painted (0 before the first).
  long long piecesAfter(int frame) const;

 protected:
  // Piece i of the sequence, in area coordinates; it may reach outside the
  // area (the canvas cuts it).
  virtual Rect piece(long long i) const = 0;

 private:
  long long pieces_;
  int frames_;
};

struct StepResult {
  bool done = false;  // the complete picture is in the target
  // How long the driver should wait before the next step: one frame at the
  // painters' rate, 0 once done. The painter itself never waits.
  int delayMicros = 0;
  // What this frame changed in the target, piece by piece (parts.bounds()
  // is the box around it all): what a window sends to the
  // screen (a frame of a centre-in wipe changes two strips at opposite edges,
  // not the whole screen between them).
  DirtyParts parts;
};

class Transition {
 public:
  // A transition with nothing to paint: already done.
  Transition() = default;
  Transition(Canvas canvas, std::unique_ptr<Effect> effect);

  // Paints the next frame. Once done, further steps change nothing. The
  // target and the picture the transition was started with must stay valid
  // until it is done or dropped; it keeps no copy of either.
  StepResult step();

  bool done() const { return frame_ >= frameCount(); }
  int frame() const { return frame_; }
  int frameCount() const;
  const Canvas& canvas() const { return canvas_; }

 private:
  Canvas canvas_;
  std::unique_ptr<Effect> effect_;
  int frame_ = 0;
};

// Runs a transition to its end, showing every frame through the sink; the
// blocking form of the painters. Returns the number of frames shown.
int runToEnd(Transition& transition, FrameSink& sink);

}  // namespace lumadex::qvo
