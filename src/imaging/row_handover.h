// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Rows of a picture passed from the thread that decodes it to the thread
// that uses them, from the top, each as soon as it is finished. The decoder
// allocates the picture, announces it, and counts finished rows; the user
// waits for the rows it needs and may ask the decoder to stop. The picture's
// memory stays valid until the handover itself goes, even when the decode
// fails, so that a row being read is never freed underneath its reader.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "imaging/image.h"

namespace lumadex::imaging {

class RowHandover {
 public:
  // Decoder side. The picture is allocated at its decoded size, rows not yet
  // written; `orientation` is the turn still to be applied to it (1: none).
  void begin(const Image& picture, int orientation);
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
  // orientation; waits for the announcement. Nothing when the decode ended without one or `idle` (run
  // every few milliseconds while waiting) returned false.
  struct Start {
    int width, height, colorDepth;
    int orientation;
  };
  std::optional<Start> waitForStart(const std::function<bool()>& idle);
  // Row y of the picture, waiting until it is final; null when the decode
  // ended without it or `idle` returned false (which also stops the decode).
  const std::uint8_t* waitForRow(int y, const std::function<bool()>& idle);
  // Waits until the decoder has finished, whatever its outcome; false when
  // `idle` returned false first (which also stops the decode).
  bool waitForEnd(const std::function<bool()>& idle);

 private:
  // Waits until `ready` holds or the decode ends; false when `idle` says
  // stop. Runs `idle` once for every tick not yet answered, before anything
  // else.
  bool waitUntil(const std::function<bool()>& ready, const std::function<bool()>& idle);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // What the announcement says: the pixels are the picture's own, which
  // moving the picture out of the decoder leaves in place.
  const std::uint8_t* pixels_ = nullptr;
  std::size_t stride_ = 0;
  Start start_{};
  int rows_ = 0;
  // The reader waits for rows a batch at a time: the decoder wakes it when
  // this many rows are final (or at a tick, or at the end).
  static constexpr int kRowsAtOnce = 16;
  int wakeAt_ = 1;
  long ticks_ = 0;     // the decoder's progress callbacks so far
  long answered_ = 0;  // those the user has run its idle work for
  bool ended_ = false;
  bool stop_ = false;
  std::optional<Image> kept_;
};

}  // namespace lumadex::imaging
