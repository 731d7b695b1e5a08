// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace lumadex::tool {

// Reads one secret line after showing `prompt`; nothing at the end of input.
using SecretReader = std::function<std::optional<std::string>(const char* prompt)>;

// `lumadex-tool password set|clear|status`: sets or removes the screen-saver
// password and shows whether one is set and protection is on. Passwords are
// read through `read` (from the terminal without echo), never from the
// command line. Removing the password switches protection off, since a
// protection without a password locks nothing. `copyPath` is the file that
// keeps a copy of the hash (none when empty). Returns the exit status.
int RunPasswordCommand(const std::vector<std::string>& args, const platform::Registry& reg, const SecretReader& read,
                       std::ostream& out, std::ostream& err, const std::string& copyPath = {});

// Reads a line from standard input; with a terminal there, the prompt goes to
// the terminal and the typing is not echoed.
std::optional<std::string> ReadSecretFromTerminal(const char* prompt);

}  // namespace lumadex::tool
