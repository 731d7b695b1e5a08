// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace lumadex::tool {

// `lumadex-tool settings ...`: list, get, set, delete, import and export of
// the settings store. Returns the exit status.
int RunSettingsCommand(const std::vector<std::string>& args, const platform::Registry& reg, std::ostream& out,
                       std::ostream& err);

}  // namespace lumadex::tool
