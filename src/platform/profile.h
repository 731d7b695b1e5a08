// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The initialisation file that stands in for the system's "win.ini": a plain
// INI file of ours beside the settings store. Only the desktop colour
// ("Colors", "Background") is read from it.
#pragma once

#include <string>
#include <string_view>

namespace lumadex::platform {

// $XDG_CONFIG_HOME/lumadex32/win.ini
std::string DefaultProfilePath();

// The value of `key` in `[section]` (both compared without regard to case),
// blanks around it removed; `def` when the file, section or key is absent.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view def);

// Sets one key, creating the file and section when needed. False on failure.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace lumadex::platform
