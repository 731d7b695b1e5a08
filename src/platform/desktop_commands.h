// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The commands by which desktops that keep their own wallpaper setting are
// told to take a new one. Each command is an argument list for RunCommand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumadex::platform {

enum class DesktopFamily { None, Gnome, Cinnamon, Mate, Xfce, Plasma };

// The family named in XDG_CURRENT_DESKTOP (a colon-separated list; the
// first name this program knows wins). None for anything else.
DesktopFamily DesktopFamilyOf(std::string_view currentDesktop);

// "file://" and the absolute path, every byte but letters, digits, "-._~"
// and "/" written as %XX.
std::string FileUri(std::string_view absolutePath);

// Text as a GVariant string literal, for gsettings: in single quotes, with
// backslash before quotes and backslashes and control bytes as \xNN.
std::string GVariantString(std::string_view text);

// Text as a JavaScript string literal in double quotes.
std::string ScriptString(std::string_view text);

using Argv = std::vector<std::string>;

// The commands for GNOME-family, Cinnamon, MATE and Plasma desktops, in the
// order to run them; the first sets the picture itself. Empty for the other
// families (XFCE is asked for its monitors first: XfceWallpaperCommands).
std::vector<Argv> DesktopWallpaperCommands(DesktopFamily family, const std::string& path, bool tiled);

// The command that lists XFCE's desktop properties.
Argv XfceListCommand();

// For each "…/last-image" property in the listing: set it to the path, and
// set its sibling "…/image-style" (2 tiled, 1 centred).
std::vector<Argv> XfceWallpaperCommands(std::string_view propertyListing, const std::string& path, bool tiled);

}  // namespace lumadex::platform
