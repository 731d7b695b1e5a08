// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// "lumadex-tool queue ...": inspect and edit queue files from the shell.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace lumadex::tool {

// Runs one queue subcommand; args start after the word "queue". Returns the
// exit status: 0 success, 1 the operation or check failed, 2 bad usage.
// New entries take their origin from the settings in `registry` (when
// given) and their tiling from the queue's default, as in the window.
int RunQueueCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const platform::Registry* registry = nullptr);

}  // namespace lumadex::tool
