// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The saver's sync of a queue that follows folders: when the setting
// "SyncFoldersAtStart" is on, the current queue is brought up to date with
// its folders in a thread of its own at the lowest priority, so the first
// picture never waits for it; what it adds shows from the next change that
// reads the queue on.
#pragma once

#include <optional>

#include "common/environment.h"
#include "platform/registry.h"
#include "queue/folder_sync.h"
#include "settings/settings.h"

namespace lumadex::saver {

// The folders to sync at the start: what the current queue follows, when
// the setting is on and it follows any; nothing otherwise.
std::optional<queue::FollowRule> FoldersToSyncAtStart(const platform::Registry& reg, const Environment& env,
                                                      const settings::SettingsValues& values);

// The sync as the background thread runs it, on a queue state of its own,
// with no boxes: the new entries take the settings' origin and the queue's
// own tiling.
queue::SyncReport SyncAtStart(const Environment& env, const queue::FollowRule& rule, Int16 originX, Int16 originY);

// Starts SyncAtStart in a detached thread that holds copies of what it
// needs, and returns at once.
void StartSyncInBackground(const Environment& env, const queue::FollowRule& rule, Int16 originX, Int16 originY);

}  // namespace lumadex::saver
