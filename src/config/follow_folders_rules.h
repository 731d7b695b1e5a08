// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The rules of the "Follow Folders" dialog without its widgets: the folders
// the current queue follows, whether sub-folders count, the setting that
// syncs at the saver's start, and "Sync now" with its summary. Every change
// is stored at once, so the tool and the saver see it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/environment.h"
#include "platform/registry.h"
#include "queue/folder_sync.h"
#include "queue/observer.h"
#include "queue/state.h"
#include "settings/settings.h"

namespace lumadex::config {

class FollowFoldersRules {
 public:
  FollowFoldersRules(const platform::Registry& reg, Environment& env, queue::QueueState& queue,
                     settings::SettingsValues& values);

  const std::vector<std::string>& folders() const { return rule_.folders; }
  bool recursive() const { return rule_.recursive; }
  bool syncAtStart() const { return isSet(values_.syncFoldersAtStart); }

  // Adds a folder (made absolute, without a trailing "/"); false when it is
  // empty or followed already.
  bool addFolder(const std::string& folder);
  // Removes the folder at `index` (0-based); false when there is none.
  bool removeFolder(int index);
  void setRecursive(bool on);
  void setSyncAtStart(bool on);

  bool canSync() const { return !rule_.folders.empty() && !queue_.fileBusy; }
  // Syncs the current queue with the folders; `onProgress` hears the files
  // looked at so far. Returns the summary shown under the list.
  std::string syncNow(const std::function<void(int)>& onProgress = {});
  // True once a sync changed the queue (the window's list must be refilled).
  bool queueChanged() const { return changed_; }
  // The last failure to store a change, empty when every change was stored.
  const std::string& storeError() const { return storeError_; }

 private:
  void store();
  const platform::Registry& reg_;
  Environment& env_;
  queue::QueueState& queue_;
  settings::SettingsValues& values_;
  queue::FollowRule rule_;
  bool changed_ = false;
  std::string storeError_;
};

// The summary of a sync: what came and went, what did not fit, the folders
// that were not there.
std::string SyncSummary(const queue::SyncReport& r);
// The text of the progress while the folders are walked.
std::string SyncProgressText(int filesLookedAt);

// After a sync changed the queue: the list is emptied and filled again
// (when it shows) and the queue label counts anew.
void RefreshListAfterSync(queue::QueueObserver& list, queue::QueueState& queue, const std::string& queuePath);

}  // namespace lumadex::config
