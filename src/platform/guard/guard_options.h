// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The guard's command line:
//
//   lumadex32-guard [--background=RRGGBB] -- DRAWER [ARGUMENTS...]
//
// The background colour (six hex digits, an optional leading '#') fills the
// screen whenever the drawer shows nothing; black by default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumadex::platform::guard {

// Exit statuses of the guard.
inline constexpr int kExitUnlocked = 0;      // the right password ended the session
inline constexpr int kExitUsage = 1;         // a wrong command line
inline constexpr int kExitCannotLock = 2;    // no display, no keyboard map, no grabs
inline constexpr int kExitDisplayLost = 3;   // the X connection broke during the session

struct GuardOptions {
  std::uint32_t background = 0x000000;
  std::vector<std::string> drawer;  // the drawing process's command line
};

struct ParsedOptions {
  GuardOptions options;
  std::string error;  // empty when the command line was good
  bool ok() const { return error.empty(); }
};

ParsedOptions ParseGuardOptions(const std::vector<std::string>& args);

}  // namespace lumadex::platform::guard
