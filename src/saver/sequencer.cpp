// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/sequencer.h"

#include <cmath>

#include "common/text.h"
#include "queue/paths.h"
#include "queue/record_io.h"
#include "queue/records.h"

namespace lumadex::saver {
namespace {

// Lowers a flag on every way out.
struct Lower {
  bool& flag;
  ~Lower() { flag = false; }
};

bool marked(const queue::QueueState& q, int place) {
  return place >= 0 && place < static_cast<int>(q.shownFlags.size()) && q.shownFlags[static_cast<size_t>(place)] != 0;
}

void mark(queue::QueueState& q, int place) {
  if (place < 0) return;
  if (place >= static_cast<int>(q.shownFlags.size())) q.growShownFlags(place);
  q.shownFlags[static_cast<size_t>(place)] = kTrue16;
}

// The random walk: a drawn start place, then one direction until a place not
// yet shown in this pass; when the walk comes round, a new pass begins that
// never starts with the picture on screen.
int randomPlace(SequencerContext& ctx, int count) {
  queue::QueueState& q = ctx.queue;
  q.growShownFlags(count);
  if (count == 1) {
    // The only place there is: a walk would come round for ever.
    mark(q, 1);
    return 1;
  }
  const float r = ctx.random();
  int f = static_cast<int>(std::floor(static_cast<float>(count) * r + 1.0f));
  if (f < 1) f = 1;
  if (f > count) f = count;  // a draw just below 1 can round up in single precision
  const int dir = r < 0.5f ? 1 : -1;
  int g = f;
  bool cleared = false;
  while (marked(q, g)) {
    g += dir;
    if (g > count) g = 1;
    if (g < 1) g = count;
    if (g == f) {
      if (cleared) break;  // every place but the one on screen is gone: take the start
      for (size_t i = 1; i < q.shownFlags.size(); ++i) q.shownFlags[i] = 0;
      mark(q, q.currentPosition);
      cleared = true;
    }
  }
  mark(q, g);
  return g;
}

}  // namespace

Int16 ChooseNextImage(SequencerContext& ctx) {
  queue::QueueState& q = ctx.queue;
  if (ctx.work.callbackDepth > 0 || ctx.work.preparing || q.fileBusy || ctx.env.loading) return 0;
  ctx.choosing = true;
  Lower lowerChoosing{ctx.choosing};
  const int count = q.header.count;
  if (count <= 0) return 0;

  ctx.env.loading = true;
  if (q.header.order == 1) {
    int next = q.currentPosition + 1;
    q.currentPosition = narrow16(next > count ? 1 : next);
  } else {
    q.currentPosition = narrow16(randomPlace(ctx, count));
  }
  ctx.env.loading = false;

  // Entries whose file is missing are stepped over in queue order, unmarked.
  const int start = q.currentPosition;
  do {
    int slot = queue::SlotOf(q.header, q.currentPosition);
    if (queue::ReadEntry(q, ctx.env.queueFilePath, slot)) {
      std::string path = trimBlanks(q.entry.path);
      if (queue::FileExists(path) == -1) {
        try {
          return ctx.prepare ? ctx.prepare(slot) : Int16{0};
        } catch (...) {
          ctx.work.preparing = false;
          return 0;
        }
      }
    }
    int next = q.currentPosition + 1;
    q.currentPosition = narrow16(next > count ? 1 : next);
  } while (q.currentPosition != start);
  return 0;
}

Int16 PrepareShownAgain(SequencerContext& ctx, int slot) {
  queue::QueueState& q = ctx.queue;
  if (ctx.work.callbackDepth > 0 || ctx.work.preparing || q.fileBusy || ctx.env.loading) return 0;
  ctx.choosing = true;
  Lower lowerChoosing{ctx.choosing};
  if (q.header.count <= 0 || slot <= 0 || !queue::ReadEntry(q, ctx.env.queueFilePath, slot)) return 0;
  if (queue::FileExists(trimBlanks(q.entry.path)) != -1) return 0;
  try {
    return ctx.prepare ? ctx.prepare(slot) : Int16{0};
  } catch (...) {
    ctx.work.preparing = false;
    return 0;
  }
}

}  // namespace lumadex::saver
