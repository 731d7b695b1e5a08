// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/sync_at_start.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/dialogs.h"
#include "queue/follow_store.h"
#include "queue/record_io.h"

namespace lumadex::saver {

namespace {

// The calling thread yields the processor and the disk to everything else.
void lowestPriority() {
  // The kernel's thread id rather than the process id, so the nice value 19, the lowest, applies
  // to this thread alone.
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  ::setpriority(PRIO_PROCESS, tid, 19);
  // The idle input/output class (3) for this thread.
  constexpr int kWhoThread = 1, kClassIdle = 3, kClassShift = 13;
  ::syscall(SYS_ioprio_set, kWhoThread, static_cast<int>(tid), kClassIdle << kClassShift);
}

}  // namespace

std::optional<queue::FollowRule> FoldersToSyncAtStart(const platform::Registry& reg, const Environment& env,
                                                      const settings::SettingsValues& values) {
  // With the setting off or no queue file, nothing is synced and the caller gets no rule.
  if (!isSet(values.syncFoldersAtStart) || env.queueFilePath.empty()) return std::nullopt;
  return queue::ReadFollowedFolders(reg, env, env.queueFilePath);
}

queue::SyncReport SyncAtStart(const Environment& env, const queue::FollowRule& rule, Int16 originX, Int16 originY) {
  // The thread works on its own copy of the environment and its own queue state, apart from the
  // program's.
  Environment own = env;
  queue::QueueState state;
  platform::SilentDialogs boxes;
  // Silent dialogs: a sync in the background shows no boxes.
  queue::QueueContext ctx{own, state, boxes, nullptr, {}, nullptr, {}, {}};
  auto header = queue::ReadHeaderRecord(own.queueFilePath);
  // An unreadable header, or one without the "QU2" signature, ends the sync before the queue is
  // touched, with a failure report.
  if (!header || header->signature != "QU2") {
    queue::SyncReport r;
    r.ok = false;
    r.failure = "the queue cannot be read";
    return r;
  }
  state.header = *header;
  ctx.newEntry.tiled = isSet(header->defaultTiled);
  ctx.newEntry.originX = originX;
  ctx.newEntry.originY = originY;
  return queue::SyncQueue(ctx, rule, false);
}

void StartSyncInBackground(const Environment& env, const queue::FollowRule& rule, Int16 originX, Int16 originY) {
  // The lambda captures copies, so they outlive the caller's; the thread is detached, and its
  // report is dropped.
  std::thread([env, rule, originX, originY] {
    lowestPriority();
    SyncAtStart(env, rule, originX, originY);
  }).detach();
}

}  // namespace lumadex::saver
