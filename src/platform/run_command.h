// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Runs a program directly, with its arguments as a list: no shell ever sees
// them, so a path with spaces, quotes or semicolons arrives as one argument.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace lumadex::platform {

struct CommandResult {
  bool started = false;    // the program was found and started
  int exitCode = -1;       // -1 when it was killed, crashed or ran past the timeout
  std::string output;      // its standard output, when asked for (at most 1 MiB)
  bool succeeded() const { return started && exitCode == 0; }
};

// Runs argv[0] (looked up on PATH) with the given arguments, standard input
// and error on /dev/null, and waits for it at most `timeout`; a program
// still running then is killed.
CommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         bool captureOutput = false);

}  // namespace lumadex::platform
