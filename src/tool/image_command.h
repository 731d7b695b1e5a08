// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// "lumadex-tool image ...": the image pipeline from the shell.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumadex::tool {

// Runs one image subcommand; args start after the word "image". Returns the
// exit status: 0 success, 1 the file could not be read or written, 2 bad usage.
int RunImageCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lumadex::tool
