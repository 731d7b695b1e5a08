// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Rows of a picture passed from the thread that decodes it to the threads
// that use them, from the top, each as soon as it is finished. The decoder
// announces the picture and waits for the users' plan: either it keeps the
// whole picture (which it allocates and attaches), or the rows pass through
// a ring of a few rows that the handover owns, each slot written again once
// every reader has gone past it, so that the picture is never held whole.
// Users wait for the rows they need and may ask the decoder to stop. The
// memory rows are read from stays valid until the handover itself goes,
// even when the decode fails, so that a row being read is never freed
// underneath its reader.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "imaging/image.h"

namespace lumadex::imaging {

class RowHandover {
 public:
  // Decoder side. Announces the picture at its decoded size; `orientation`
  // is the turn still to be applied to it (1: none). Waits for the plan:
  // true when the rows go through the ring (rowsToWrite), false when the
  // decoder keeps the whole picture and attaches it. Also false when the
  // users asked the decode to stop before they made a plan.
  bool announce(int width, int height, int colorDepth, int orientation);
  // The whole picture the rows are written into, rows not yet written.
  void attach(const Image& picture);
  // Where rows y, y + 1, ... go in the ring: waits until every reader is
  // done with the row that held y's slot before. `count` is set to how
  // many rows from y (at most `most`) may be written there one after the
  // other (none past the picture's last row). Null when the decode is to
  // stop.
  std::uint8_t* rowsToWrite(int y, int most, int& count);
  std::size_t stride() const { return stride_; }
  // Rows 0 .. rows - 1 are final.
  void rowsDone(int rows);
  // A progress callback of the decoder: the user runs its idle work (events)
  // once for each, as it would in the decoder's own callback.
  void tick();
  // Keeps a picture's memory alive when the decode gives it up.
  void keep(Image picture);
  // No more rows will come (the decode is complete or failed).
  void end();
  // Whether the user asked the decode to stop.
  bool stopAsked() const;

  // User side. Asks the decoder to stop at its next row.
  void stop();
  // The size and depth of the picture the decoder announced, and its
  // orientation; waits for the announcement. Nothing when the decode ended
  // without one or `idle` (run every few milliseconds while waiting)
  // returned false.
  struct Start {
    int width, height, colorDepth;
    int orientation;
  };
  std::optional<Start> waitForStart(const std::function<bool()>& idle);
  // The plan, made once after the start: the decoder keeps the whole
  // picture, or the rows pass through a ring to `readers` readers (numbered
  // from 0), none of which asks again for a row more than `window` - 1 rows
  // above the last row it asked for.
  void keepWhole();
  void passThroughRing(int readers, int window);
  // Row y of the picture for reader `reader`, waiting until it is final;
  // null when the decode ended without it or `idle` returned false (which
  // also stops the decode). A reader without idle work (null `idle`)
  // leaves the decoder's ticks to the one that runs the events.
  const std::uint8_t* waitForRow(int y, const std::function<bool()>& idle, int reader = 0);
  // The reader wants no more rows.
  void readerDone(int reader);
  // Waits until the decoder has finished, whatever its outcome; false when
  // `idle` returned false first (which also stops the decode).
  bool waitForEnd(const std::function<bool()>& idle);

 private:
  enum class Plan { kNone, kWhole, kRing };
  // Waits until `ready` holds or the decode ends; false when `idle` says
  // stop. Runs `idle` once for every tick not yet answered, before anything
  // else.
  bool waitUntil(const std::function<bool()>& ready, const std::function<bool()>& idle);
  // The first row some reader may still ask for; the lock is held.
  int lowestWanted() const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool announced_ = false;
  Start start_{};
  Plan plan_ = Plan::kNone;
  // Where row y is: pixels_ + stride_ * (y % slots_), with slots_ the
  // picture's height when it is kept whole.
  const std::uint8_t* pixels_ = nullptr;
  std::size_t stride_ = 0;
  int slots_ = 0;
  std::vector<std::uint8_t> ring_;
  int window_ = 1;
  std::vector<int> lowest_;  // per reader: the first row it may still ask for
  int rows_ = 0;
  // Readers wait for rows a batch at a time: the decoder wakes them when
  // this many rows are final (or at a tick, or at the end).
  static constexpr int kRowsAtOnce = 16;
  std::vector<int> wakeAt_;  // per reader, while it waits
  bool writerWaiting_ = false;
  long ticks_ = 0;     // the decoder's progress callbacks so far
  long answered_ = 0;  // those the user has run its idle work for
  bool ended_ = false;
  bool stop_ = false;
  std::optional<Image> kept_;
};

}  // namespace lumadex::imaging
