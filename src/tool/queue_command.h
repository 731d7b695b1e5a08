// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// "lumadex-tool queue ...": inspect and edit queue files from the shell.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumadex::tool {

// Runs one queue subcommand; args start after the word "queue". Returns the
// exit status: 0 success, 1 the operation or check failed, 2 bad usage.
int RunQueueCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lumadex::tool
