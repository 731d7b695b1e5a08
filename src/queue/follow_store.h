// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The folders a queue follows, kept in the settings store beside the
// program's own section, never in the queue file: the key
// "<own section>\Followed Folders" holds one value per queue, named by the
// queue's full path, of the multi-string type. Its strings are "Recursive"
// or "Flat", then the type filter ("jpg,png", empty for every type), then
// one folder each.
#pragma once

#include <optional>
#include <string>

#include "common/environment.h"
#include "platform/registry.h"
#include "queue/folder_sync.h"

namespace lumadex::queue {

// The key that holds the followed folders of every queue.
std::string FollowedFoldersKey(const Environment& env);

// What the queue at `queuePath` follows; nothing when it follows no folder
// or the value cannot be read as a follow list.
std::optional<FollowRule> ReadFollowedFolders(const platform::Registry& reg, const Environment& env,
                                              const std::string& queuePath);
// Remembers what the queue follows; a rule without folders forgets it.
// False when the store cannot be written.
bool WriteFollowedFolders(const platform::Registry& reg, const Environment& env, const std::string& queuePath,
                          const FollowRule& rule);

// The type filter as the store and the tool write it ("jpg,png"), and back.
std::string TypesText(const std::vector<std::string>& types);
std::vector<std::string> ParseTypes(const std::string& text);

}  // namespace lumadex::queue
