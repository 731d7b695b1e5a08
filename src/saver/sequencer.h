// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Which queue entry comes next: in queue order, or by a random walk over the
// entries not yet shown in this pass; entries whose file is missing are
// skipped in queue order.
#pragma once

#include <functional>
#include <string>

#include "common/environment.h"
#include "imaging/work_flags.h"
#include "queue/state.h"
#include "saver/effect_choice.h"

namespace lumadex::saver {

struct SequencerContext {
  Environment& env;
  queue::QueueState& queue;
  imaging::ImageWorkFlags& work;
  bool& choosing;  // raised while a choice is under way
  UnitRandom random;
  // Prepares the entry of a slot for painting; -1 when a picture is ready.
  std::function<Int16(int slot)> prepare;
};

// Moves to the next entry and prepares it. Returns -1 when a new picture is
// ready to paint, 0 when nothing new is (work already under way, an empty
// queue, no entry whose file exists, or a failure).
Int16 ChooseNextImage(SequencerContext& ctx);

// Prepares the entry of one slot again (a picture shown before) without
// moving the queue's position. Returns -1 when it is ready to paint, 0 when
// work under way holds it off, the slot is gone or its file is missing.
Int16 PrepareShownAgain(SequencerContext& ctx, int slot);

}  // namespace lumadex::saver
