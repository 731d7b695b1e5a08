// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The companion lock: while the Ostrel32 wallpaper manager runs on the same
// queue file, commands that would disturb it are refused.
#pragma once

#include <functional>
#include <string>

#include "platform/registry.h"

namespace lumadex::config {

inline constexpr const char* kCompanionCaption = "Ostrel32 Wallpaper Manager";
inline constexpr const char* kCompanionSection = "Ostrel32";
inline constexpr const char* kCompanionNoteText =
    "NOTE:  You are using the same queue as Ostrel32, which is running.  Some changes to the queue which "
    "would affect Ostrel32 will not be allowed.  This message will flash if those changes are attempted.";

// True when some top-level window has exactly this caption.
using WindowTitled = std::function<bool(const std::string&)>;

// True when a window captioned "Ostrel32 Wallpaper Manager" exists and the
// companion's stored "QueueName" names the same file as `queueFilePath`,
// without regard to letter case.
bool CompanionUsesQueue(const WindowTitled& windowTitled, const platform::Registry& reg,
                        const std::string& appName, const std::string& queueFilePath);

}  // namespace lumadex::config
