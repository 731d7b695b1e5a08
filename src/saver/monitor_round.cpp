// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/monitor_round.h"

#include <algorithm>

#include "queue/records.h"

namespace lumadex::saver {
namespace {

// Gives the context its own preparation back on every way out.
struct RestorePrepare {
  SequencerContext& ctx;
  std::function<Int16(int)> saved;
  ~RestorePrepare() { ctx.prepare = std::move(saved); }
};

}  // namespace

std::vector<MonitorPick> ChooseForMonitors(SequencerContext& ctx, int monitors,
                                           const std::function<bool(int monitor, int slot)>& prepareFor) {
  std::vector<MonitorPick> picks(static_cast<size_t>(std::max(monitors, 0)));
  RestorePrepare restore{ctx, ctx.prepare};
  std::vector<Int16> taken;
  for (int m = 0; m < monitors; ++m) {
    const int count = ctx.queue.header.count;
    for (int attempt = 0; attempt < count; ++attempt) {
      if (ctx.work.stopRequested || ctx.work.preparationAborted) return picks;
      // Work under way holds the choice off: nothing more this round.
      if (ctx.work.callbackDepth > 0 || ctx.work.preparing || ctx.queue.fileBusy || ctx.env.loading) return picks;
      bool reached = false;
      ctx.prepare = [&](int slot) -> Int16 {
        reached = true;
        const Int16 place = ctx.queue.currentPosition;
        const bool shownNow = std::find(taken.begin(), taken.end(), place) != taken.end();
        // A picture already on another monitor is passed over while the
        // queue has others; the last try of a monitor takes what comes.
        if (shownNow && static_cast<int>(taken.size()) < count && attempt + 1 < count) return 0;
        return prepareFor(m, slot) ? Int16{-1} : Int16{0};
      };
      if (ChooseNextImage(ctx) == -1) {
        const Int16 place = ctx.queue.currentPosition;
        picks[static_cast<size_t>(m)] = MonitorPick{place, queue::SlotOf(ctx.queue.header, place)};
        taken.push_back(place);
        break;
      }
      // No entry's file exists: no monitor gets anything this round.
      if (!reached) return picks;
    }
    // Every entry had its turn for this monitor and none could be shown:
    // the monitors after it would fare no better.
    if (picks[static_cast<size_t>(m)].place == 0) return picks;
  }
  return picks;
}

}  // namespace lumadex::saver
