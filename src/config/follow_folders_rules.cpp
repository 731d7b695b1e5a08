// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/follow_folders_rules.h"

#include <algorithm>
#include <filesystem>

#include "common/numeric.h"
#include "common/text.h"
#include "platform/dialogs.h"
#include "queue/context.h"
#include "queue/follow_store.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"

namespace lumadex::config {

FollowFoldersRules::FollowFoldersRules(const platform::Registry& reg, Environment& env, queue::QueueState& queue,
                                       settings::SettingsValues& values)
    : reg_(reg), env_(env), queue_(queue), values_(values) {
  // Without a stored rule, the queue follows no folders, with sub-folders included. Nothing is
  // written until the first change.
  if (auto stored = queue::ReadFollowedFolders(reg_, env_, env_.queueFilePath)) rule_ = *stored;
  else rule_.recursive = true;
}

bool FollowFoldersRules::addFolder(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  // The folder is made absolute and normalised, so one folder given two ways is caught as a
  // duplicate. If this fails, the text is kept as given.
  std::string a = std::filesystem::absolute(folder, ec).lexically_normal().string();
  if (ec) a = folder;
  while (a.size() > 1 && a.back() == '/') a.pop_back();
  // Trailing slashes are stripped first, though a lone "/" stays. The check is exact, letter case
  // included.
  if (std::find(rule_.folders.begin(), rule_.folders.end(), a) != rule_.folders.end()) return false;
  rule_.folders.push_back(a);
  // The change stays in memory even when storing fails; only storeError_ records that.
  store();
  return true;
}

bool FollowFoldersRules::removeFolder(int index) {
  // The index is 0-based. Anything outside the list changes nothing and stores nothing.
  if (index < 0 || index >= static_cast<int>(rule_.folders.size())) return false;
  rule_.folders.erase(rule_.folders.begin() + index);
  store();
  return true;
}

void FollowFoldersRules::setRecursive(bool on) {
  rule_.recursive = on;
  store();
}

void FollowFoldersRules::setSyncAtStart(bool on) {
  values_.syncFoldersAtStart = toFlag16(on);
  // The value in memory changes even when the write fails.
  if (!settings::WriteOwnSetting(reg_, env_, "SyncFoldersAtStart", on ? "True" : "False"))
    storeError_ = "The option could not be stored in the settings.";
}

void FollowFoldersRules::store() {
  if (!queue::WriteFollowedFolders(reg_, env_, env_.queueFilePath, rule_))
    storeError_ = "The folders could not be stored in the settings.";
}

std::string FollowFoldersRules::syncNow(const std::function<void(int)>& onProgress) {
  // With no folders, or with the queue file busy, no sync runs and the summary is empty.
  if (!canSync()) return {};
  platform::SilentDialogs boxes;
  queue::QueueContext ctx{env_, queue_, boxes, nullptr, {}, nullptr, {}, {}};
  // New entries take the queue's default tiling and the stored default origin.
  ctx.newEntry.tiled = isSet(queue_.header.defaultTiled);
  ctx.newEntry.originX = values_.defaultOriginX;
  ctx.newEntry.originY = values_.defaultOriginY;
  const queue::SyncReport r = queue::SyncQueue(ctx, rule_, false, onProgress);
  // Only added or removed images mark the queue changed. Once set, the flag stays set for this
  // object.
  if (!r.added.empty() || !r.removed.empty()) changed_ = true;
  return SyncSummary(r);
}

std::string SyncSummary(const queue::SyncReport& r) {
  // A failed sync gives only its reason; no counts are reported.
  if (!r.ok) return "The queue was not brought up to date: " + r.failure + ".";
  std::string s = "Added " + plainNumber(static_cast<int>(r.added.size())) + ", kept " +
                  plainNumber(static_cast<int>(r.kept.size())) + ", removed " +
                  plainNumber(static_cast<int>(r.removed.size())) + ".";
  // The counts come first, then the sentences for images that did not fit, paths too long, and one
  // sentence for each missing folder, in that order.
  if (!r.notFitted.empty())
    s += " " + plainNumber(static_cast<int>(r.notFitted.size())) +
         " pictures did not fit: a queue holds at most 6,000 images.";
  if (!r.tooLong.empty())
    s += " " + plainNumber(static_cast<int>(r.tooLong.size())) + " pictures have paths too long for the queue.";
  for (const std::string& f : r.missingFolders) s += " " + f + " is not there; its images are left as they are.";
  return s;
}

std::string SyncProgressText(int filesLookedAt) {
  return "Looking at the folders... " + plainNumber(filesLookedAt) + " files so far";
}

void RefreshListAfterSync(queue::QueueObserver& list, queue::QueueState& queue, const std::string& queuePath) {
  // The list is marked unfilled and emptied before the label is set and the refill is asked for,
  // so any refill starts from an empty list.
  queue.listFilled = false;
  list.emptyQueueList();
  list.showQueueLabel(queue::QueueLabelText(queue::QueueBaseName(queuePath), 0, queue.header.count));
  list.refillListIfShowing();
}

}  // namespace lumadex::config
