// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One change on several monitors: each monitor in turn takes the next
// picture from the one sequence, so that no picture shows twice at once
// while the queue holds enough pictures for every monitor.
#pragma once

#include <functional>
#include <vector>

#include "saver/sequencer.h"

namespace lumadex::saver {

// What one monitor got in a round: the queue place and the slot of its new
// picture, or place 0 when it keeps the picture it has.
struct MonitorPick {
  Int16 place = 0;
  int slot = 0;
};

// Takes the next picture for each of `monitors` monitors in turn (the first
// is the primary one). `prepareFor(monitor, slot)` prepares the slot's
// picture for that monitor and is true when it is ready. A monitor whose
// choice lands on a picture already taken in this round, or whose picture
// cannot be prepared, tries the next one, at most once per queue entry; a
// picture shows twice only when the pictures taken so far are as many as
// the queue holds. Stops early once the session ends, work under way holds
// the choice off, or a monitor found no picture that could be shown.
std::vector<MonitorPick> ChooseForMonitors(SequencerContext& ctx, int monitors,
                                           const std::function<bool(int monitor, int slot)>& prepareFor);

}  // namespace lumadex::saver
