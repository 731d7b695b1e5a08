// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// "lumadex-tool desktop enable|disable|status": makes the program the
// session's screen saver in one step, through XScreenSaver where it is in
// use, else through an autostart entry that runs xss-lock. It checks that
// what it relies on will run, and says so when it will not.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace lumadex::tool {

// What the command asks of the system; tests stand in for it.
struct DesktopFacts {
  std::function<bool(const std::string&)> installed;  // a program is on the PATH
  std::function<bool()> xscreensaverRunning;           // the user's XScreenSaver daemon runs
  std::vector<std::string> autostartDirs;              // the system's autostart folders
};

// The facts of this machine: the PATH, the processes of this user, and the
// autostart folders of XDG_CONFIG_DIRS.
DesktopFacts SystemDesktopFacts();

// Runs the subcommand; args start after the word "desktop". `home` is the
// user's home folder, `configHome` the XDG configuration folder, `program`
// the path of lumadex32. Returns 0 on success, 1 when it could not be done,
// 2 on bad usage.
int RunDesktopCommand(const std::vector<std::string>& args, const std::string& home, const std::string& configHome,
                      const std::string& program, const DesktopFacts& facts, std::ostream& out, std::ostream& err);

}  // namespace lumadex::tool
