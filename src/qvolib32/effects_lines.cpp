// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The effects made of whole lines across the area: blinds, wipes, venetian
// blinds and the centre effects, plus the one-frame whole picture.
#include <algorithm>

#include "qvolib32/effects.h"

namespace lumadex::qvo {
namespace {

long long ceilDiv(long long a, long long b) { return (a + b - 1) / b; }

// Lines [from, from + length) of the axis as a rectangle across the area.
Rect lines(Axis axis, const Rect& area, long long from, long long length) {
  // Keep the numbers inside int: anything outside the area is cut anyway.
  const long long lo = std::clamp<long long>(from, -1, area.w + area.h + 1);
  const long long hi = std::clamp<long long>(from + length, -1, area.w + area.h + 1);
  const int a = static_cast<int>(lo), n = static_cast<int>(hi - lo);
  return axis == Axis::Rows ? Rect{area.x, area.y + a, area.w, n}
                            : Rect{area.x + a, area.y, n, area.h};
}

int extentOf(Axis axis, const Rect& area) { return axis == Axis::Rows ? area.h : area.w; }

class WholePicture final : public PieceEffect {
 public:
  WholePicture() : PieceEffect(1, 1) {}

 protected:
  Rect piece(long long) const override { return {0, 0, 1 << 30, 1 << 30}; }
};

class Blind final : public PieceEffect {
 public:
  Blind(Axis axis, const Rect& area, int band, long long bands, int frames)
      : PieceEffect(bands, frames), axis_(axis), area_(area), band_(band),
        firstPass_((bands + 1) / 2) {}

 protected:
  Rect piece(long long i) const override {
    const long long b = i < firstPass_ ? 2 * i : 2 * (i - firstPass_) + 1;
    return lines(axis_, area_, b * band_, band_);
  }

 private:
  Axis axis_;
  Rect area_;
  int band_;
  long long firstPass_;
};

class Wipe final : public PieceEffect {
 public:
  Wipe(Axis axis, bool backwards, const Rect& area, int chunk, long long chunks)
      : PieceEffect(chunks, frameBudget(chunks)), axis_(axis), backwards_(backwards),
        area_(area), chunk_(chunk) {}

 protected:
  Rect piece(long long i) const override {
    const long long from = backwards_ ? extentOf(axis_, area_) - (i + 1) * chunk_ : i * chunk_;
    return lines(axis_, area_, from, chunk_);
  }

 private:
  Axis axis_;
  bool backwards_;
  Rect area_;
  int chunk_;
};

class Venetian final : public PieceEffect {
 public:
  Venetian(Axis axis, const Rect& area, int slat, long long slats, int frames)
      : PieceEffect(slats * slat, frames), axis_(axis), area_(area), slat_(slat),
        slats_(slats) {}

 protected:
  // Line l of every slat before line l + 1 of any, so the opening runs down
  // the slats as a wave.
  Rect piece(long long i) const override {
    const long long line = i / slats_, slat = i % slats_;
    return lines(axis_, area_, slat * slat_ + line, 1);
  }

 private:
  Axis axis_;
  Rect area_;
  int slat_;
  long long slats_;
};

class Centre final : public PieceEffect {
 public:
  Centre(Axis axis, bool outward, const Rect& area, int chunk, long long chunksPerSide)
      : PieceEffect(2 * chunksPerSide, frameBudget(chunksPerSide)), axis_(axis),
        outward_(outward), area_(area), chunk_(chunk) {}

 protected:
  // Pieces alternate between the two halves, so both sides move together.
  Rect piece(long long i) const override {
    const long long k = i / 2;
    const bool startSide = i % 2 == 0;
    const long long extent = extentOf(axis_, area_), middle = extent / 2;
    long long from;
    if (outward_) from = startSide ? middle - (k + 1) * chunk_ : middle + k * chunk_;
    else from = startSide ? k * chunk_ : extent - (k + 1) * chunk_;
    return lines(axis_, area_, from, chunk_);
  }

 private:
  Axis axis_;
  bool outward_;
  Rect area_;
  int chunk_;
};

// Chunks thicker than the area would only slow the count down.
int chunkFor(int step, int extent) { return std::clamp(step, 1, std::max(1, extent)); }

}  // namespace

std::unique_ptr<Effect> makeWholePicture() { return std::make_unique<WholePicture>(); }

std::unique_ptr<Effect> makeBlind(Axis axis, const Rect& area, int step, int count) {
  const int extent = extentOf(axis, area);
  const int band = chunkFor(step, extent);
  return std::make_unique<Blind>(axis, area, band, ceilDiv(extent, band), frameBudget(count));
}

std::unique_ptr<Effect> makeWipe(Axis axis, bool backwards, const Rect& area, int step) {
  const int extent = extentOf(axis, area);
  const int chunk = chunkFor(step, extent);
  return std::make_unique<Wipe>(axis, backwards, area, chunk, ceilDiv(extent, chunk));
}

std::unique_ptr<Effect> makeVenetian(Axis axis, const Rect& area, int slat, int lastSlat) {
  const int extent = extentOf(axis, area);
  const int size = chunkFor(slat, extent);
  return std::make_unique<Venetian>(axis, area, size, ceilDiv(extent, size),
                                    frameBudget(static_cast<long long>(lastSlat) + 1));
}

std::unique_ptr<Effect> makeCentre(Axis axis, bool outward, const Rect& area, int step) {
  const int extent = extentOf(axis, area);
  const int chunk = chunkFor(step, extent);
  // The larger half decides how many chunks each side needs.
  const long long half = extent - extent / 2;
  return std::make_unique<Centre>(axis, outward, area, chunk, ceilDiv(half, chunk));
}

}  // namespace lumadex::qvo
