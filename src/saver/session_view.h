// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What a saver session asks of its window: the monitors' shares, showing,
// the timers, the transitions, the password prompt and the close. The Qt
// window implements it; tests give a recording one.
#pragma once

#include <functional>
#include <vector>

#include "imaging/picbuf.h"
#include "queue/records.h"
#include "saver/paint_plan.h"
#include "saver/picture_history.h"

namespace lumadex::saver {

// One monitor's share of a session, as far as it needs no window: its size,
// the picture prepared for it, that picture's plan, and its history.
struct MonitorWork {
  int width = 0;              // in device pixels: pictures are fitted to it
  int height = 0;
  imaging::Picbuf working;    // a prepared picture waiting to be painted
  queue::QueueEntry entry;    // that picture's entry (origin, tiling, sound)
  int slot = 0;               // and its slot, for the history
  PaintPlan plan;
  PictureHistory history;
};

// The session's timers; the window runs them and reports their ticks.
enum class SessionTimer { Change, CloseRetry, StopChanging };

class SessionView {
 public:
  virtual ~SessionView() = default;
  // The monitors that show pictures, the primary one first.
  virtual std::vector<MonitorWork*> monitors() = 0;
  // Lays the monitors out for the screens there are now (the first time,
  // from the opening backdrop).
  virtual void relayout() = 0;
  // Shows the window and takes the keyboard and the pointer, where no guard
  // or host holds them; raised and made active too when `raise`.
  virtual void present(bool raise) = 0;
  virtual void refresh() = 0;
  // Asks the window to close; the request comes back as closeRequested().
  virtual void requestClose() = 0;
  virtual void showCursor() = 0;
  virtual void hideCursor() = 0;
  virtual void releaseInput() = 0;
  virtual void runTimer(SessionTimer timer, int ms) = 0;
  virtual void haltTimer(SessionTimer timer) = 0;
  // Starts each monitor's transition from its plan, where a picture was
  // prepared; the window steps them and reports transitionsDone().
  virtual void startTransitions() = 0;
  // Steps every transition under way to its end at once.
  virtual void finishTransitionsAtOnce() = 0;
  // Drops the transitions (finished or not) and stops their frames.
  virtual void dropTransitions() = 0;
  // The password dialog; true when the right password was given.
  virtual bool verifyPassword() = 0;
  // Asks the lock guard for its password entry; false when it cannot.
  virtual bool requestGuardPassword() = 0;
  // Tells the lock guard that the key it forwarded was used here.
  virtual void guardKeyTaken() = 0;
  // Gives the screen back before a slow wallpaper hand-off: the frames and
  // the change timer stop, the grabs go, the cursor shows, the window hides.
  virtual void giveScreenBack() = 0;
  // Runs `work` from the event loop, once the current event is done.
  virtual void later(std::function<void()> work) = 0;
};

}  // namespace lumadex::saver
