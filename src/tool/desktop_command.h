// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// "lumadex-tool desktop enable|disable|status": makes the program the
// session's screen saver in one step, through XScreenSaver where it is in
// use, else through an autostart entry that runs xss-lock.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumadex::tool {

// XScreenSaver's settings text with `command` as the first entry of its
// "programs:" list, "mode: one" and "selected: 0", so that it is the hack
// shown; every other line is kept as it was. An empty text gives a file of
// those three settings.
std::string WithOurXScreenSaverHack(const std::string& settings, const std::string& command);
// Whether the settings text lists `command` among its programs.
bool ListsXScreenSaverHack(const std::string& settings, const std::string& command);

// Runs the subcommand; args start after the word "desktop". `home` is the
// user's home folder, `configHome` the XDG configuration folder, `program`
// the path of lumadex32. Returns 0 on success, 1 when it could not be done,
// 2 on bad usage.
int RunDesktopCommand(const std::vector<std::string>& args, const std::string& home, const std::string& configHome,
                      const std::string& program, std::ostream& out, std::ostream& err);

}  // namespace lumadex::tool
