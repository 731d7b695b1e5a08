// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_commands.h"

#include <cstdio>

#include "common/text.h"

namespace lumadex::platform {
namespace {

// Writes the prefix and then the byte as two upper-case hex digits, so a space with "%" gives
// "%20" and byte 0x1B with "\\x" gives "\x1B"; the 8-byte buffer holds the longest of these with
// its terminating NUL.
std::string hexEscape(const char* prefix, unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%s%02X", prefix, c);
  return buf;
}

// Builds the commands in the order they must run: the picture key first, then the dark-style key
// when `darkToo` is set, and the fill mode last. Each value is wrapped as a GVariant literal.
std::vector<Argv> gsettings(const char* schema, const char* uriKey, const std::string& value,
                            bool darkToo, bool tiled) {
  const std::string options = GVariantString(tiled ? "wallpaper" : "centered");
  std::vector<Argv> cmds;
  cmds.push_back({"gsettings", "set", schema, uriKey, GVariantString(value)});
  // Only the GNOME family passes `darkToo`, so its dark style shows the same picture.
  if (darkToo) cmds.push_back({"gsettings", "set", schema, "picture-uri-dark", GVariantString(value)});
  cmds.push_back({"gsettings", "set", schema, "picture-options", options});
  return cmds;
}

// Sets the image and its fill mode on every Plasma desktop. FillMode 3 is
// "tiled", 6 "centred".
std::string plasmaScript(const std::string& path, bool tiled) {
  // FileUri already turns quotes and backslashes into %XX, so ScriptString only has to wrap the
  // URI in double quotes.
  return "var all = desktops();\n"
         "for (var i = 0; i < all.length; i++) {\n"
         "  var d = all[i];\n"
         "  d.wallpaperPlugin = \"org.kde.image\";\n"
         "  d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
         "  d.writeConfig(\"Image\", " + ScriptString(FileUri(path)) + ");\n"
         "  d.writeConfig(\"FillMode\", " + std::string(tiled ? "3" : "6") + ");\n"
         "}\n";
}

}  // namespace

DesktopFamily DesktopFamilyOf(std::string_view currentDesktop) {
  std::string_view rest = currentDesktop;
  // Each name is upper-cased before the test, so "ubuntu:GNOME" skips UBUNTU and then matches
  // GNOME. An empty name between two colons matches nothing and the scan goes on.
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string name = upperAscii(rest.substr(0, colon));
    // When no colon is left, `rest` is emptied, so the last name is the final pass of the loop.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (name == "GNOME" || name == "UNITY" || name == "BUDGIE" || name == "PANTHEON" || name == "GNOME-FLASHBACK")
      return DesktopFamily::Gnome;
    if (name == "X-CINNAMON" || name == "CINNAMON") return DesktopFamily::Cinnamon;
    if (name == "MATE") return DesktopFamily::Mate;
    if (name == "XFCE") return DesktopFamily::Xfce;
    if (name == "KDE") return DesktopFamily::Plasma;
  }
  return DesktopFamily::None;
}

std::string FileUri(std::string_view absolutePath) {
  std::string uri = "file://";
  for (unsigned char c : absolutePath) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~' || c == '/';
    uri += plain ? std::string(1, static_cast<char>(c)) : hexEscape("%", c);
  }
  return uri;
}

namespace {

// A text in quotes of one kind, the quote and backslash escaped and control
// characters written as \xNN; both GVariant texts and Plasma's scripts read it.
std::string quotedText(std::string_view text, char quote) {
  std::string out(1, quote);
  for (unsigned char c : text) {
    if (c == static_cast<unsigned char>(quote) || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      out += hexEscape("\\x", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + quote;
}

}  // namespace

std::string GVariantString(std::string_view text) { return quotedText(text, '\''); }

std::string ScriptString(std::string_view text) { return quotedText(text, '"'); }

std::vector<Argv> DesktopWallpaperCommands(DesktopFamily family, const std::string& path, bool tiled) {
  switch (family) {
    case DesktopFamily::Gnome:
      return gsettings("org.gnome.desktop.background", "picture-uri", FileUri(path), true, tiled);
    case DesktopFamily::Cinnamon:
      return gsettings("org.cinnamon.desktop.background", "picture-uri", FileUri(path), false, tiled);
    case DesktopFamily::Mate:
      // MATE's key takes a plain path, not a URI, and has no dark variant.
      return gsettings("org.mate.background", "picture-filename", path, false, tiled);
    case DesktopFamily::Plasma:
      // This is one dbus-send call. The "string:" prefix gives the script argument its type.
      return {{"dbus-send", "--session", "--type=method_call", "--dest=org.kde.plasmashell", "/PlasmaShell",
               "org.kde.PlasmaShell.evaluateScript", "string:" + plasmaScript(path, tiled)}};
    case DesktopFamily::Xfce:
    case DesktopFamily::None:
      break;
  }
  return {};
}

Argv XfceListCommand() { return {"xfconf-query", "--channel", "xfce4-desktop", "--list"}; }

// Reads one property name per line. The listing "/backdrop/screen0/monitorA/workspace0/last-image"
// yields a set for that property and one for "/backdrop/screen0/monitorA/workspace0/image-style".
// An empty listing, or one with no such line, gives no commands.
std::vector<Argv> XfceWallpaperCommands(std::string_view propertyListing, const std::string& path, bool tiled) {
  static constexpr std::string_view kImage = "/last-image";
  std::vector<Argv> cmds;
  std::string_view rest = propertyListing;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    // A line that is exactly "/last-image" is skipped, because it has no prefix to build the style
    // property from.
    if (line.size() <= kImage.size() || line.substr(line.size() - kImage.size()) != kImage) continue;
    std::string property(line);
    std::string style = property.substr(0, property.size() - kImage.size()) + "/image-style";
    cmds.push_back({"xfconf-query", "--channel", "xfce4-desktop", "--property", property, "--set", path});
    cmds.push_back({"xfconf-query", "--channel", "xfce4-desktop", "--property", style, "--set", tiled ? "2" : "1"});
  }
  return cmds;
}

}  // namespace lumadex::platform
