// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wallpaper.h"

#include <cstdlib>

#include "platform/bmp_reader.h"
#include "platform/bmp_writer.h"
#include "platform/desktop_commands.h"
#include "platform/run_command.h"
#include "platform/x11_root_wallpaper.h"
#include "settings/settings.h"

namespace lumadex::platform {

bool WriteWallpaperFile(const Registry& registry, const PixelView* picture, Int16 x, Int16 y, Flag16 tiled,
                        const std::string& bitmapPath) {
  if (picture == nullptr || !picture->valid()) return true;
  settings::WriteTileWallpaper(registry, tiled);
  settings::WriteWallpaperOrigin(registry, x, y);
  return WriteBmpFile(bitmapPath, *picture);
}

namespace {

// Runs the desktop's own commands; true when the first one (the picture
// itself) was taken.
bool tellDesktop(DesktopFamily family, const std::string& path, bool tiled, const WallpaperOptions& options) {
  std::vector<Argv> commands;
  if (family == DesktopFamily::Xfce) {
    CommandResult listing = RunCommand(XfceListCommand(), options.commandTimeout, true);
    if (!listing.succeeded()) return false;
    commands = XfceWallpaperCommands(listing.output, path, tiled);
  } else {
    commands = DesktopWallpaperCommands(family, path, tiled);
  }
  if (commands.empty()) return false;
  bool first = RunCommand(commands.front(), options.commandTimeout).succeeded();
  if (!first) return false;
  for (size_t i = 1; i < commands.size(); ++i) RunCommand(commands[i], options.commandTimeout);
  return true;
}

}  // namespace

WallpaperRoute ApplyWallpaper(const Registry& registry, const std::string& path, bool tiled, int originX,
                              int originY, const WallpaperOptions& options) {
  WriteRegistryValue(registry, RegRoot::CurrentUser, kDesktopKey, "Wallpaper", path);
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  DesktopFamily family = DesktopFamilyOf(desktop ? desktop : "");
  if (family != DesktopFamily::None && tellDesktop(family, path, tiled, options))
    return WallpaperRoute::DesktopSetting;

  BmpResult bitmap = ReadBmpFile(path, options.maxPixels);
  const auto* picture = std::get_if<OwnedPicture>(&bitmap);
  if (picture == nullptr) return WallpaperRoute::Failed;
  return SetRootWindowWallpaper(picture->view(), tiled, originX, originY, options.background)
             ? WallpaperRoute::RootWindow
             : WallpaperRoute::Failed;
}

}  // namespace lumadex::platform
