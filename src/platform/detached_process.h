// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Starts a program that lives on by itself: not waited for, not a child
// that must be reaped, in a session of its own, optionally at idle priority
// so that it never slows the program that started it.
#pragma once

#include <string>
#include <vector>

namespace lumadex::platform {

enum class StartPriority { Normal, Idle };

// Starts argv[0] (a path, or a name looked up on PATH) with its arguments,
// standard input and output on /dev/null and standard error inherited.
// With Idle the program runs at nice 19 under the idle scheduling class.
// Returns the started program's process id, or -1 when it could not be
// started (the program missing or not executable, or no process left).
int StartDetached(const std::vector<std::string>& argv, StartPriority priority = StartPriority::Normal);

}  // namespace lumadex::platform
