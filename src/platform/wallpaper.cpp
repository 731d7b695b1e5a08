// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wallpaper.h"

#include <algorithm>
#include <cstdlib>

#include "platform/bmp_reader.h"
#include "platform/bmp_writer.h"
#include "platform/desktop_commands.h"
#include "platform/desktop_layout.h"
#include "platform/run_command.h"
#include "platform/x11_root_wallpaper.h"

namespace lumadex::platform {

// Tiling is stored as "1" for any non-zero flag, so a flag of -1 or 1 reads the same.
void WriteWallpaperPlacement(const Registry& registry, Flag16 tiled, Int16 x, Int16 y) {
  WriteRegistryValue(registry, RegRoot::CurrentUser, kDesktopKey, "TileWallpaper", tiled != 0 ? "1" : "0");
  WriteRegistryValue(registry, RegRoot::CurrentUser, kDesktopKey, "wallpaperoriginx", plainNumber(x));
  WriteRegistryValue(registry, RegRoot::CurrentUser, kDesktopKey, "wallpaperoriginy", plainNumber(y));
}

bool WriteWallpaperFile(const Registry& registry, const PixelView* picture, Int16 x, Int16 y, Flag16 tiled,
                        const std::string& bitmapPath) {
  // A null or invalid picture is not an error: nothing is written and true comes back.
  if (picture == nullptr || !picture->valid()) return true;
  // The placement values go in before the bitmap, so they are stored even when WriteBmpFile then
  // fails.
  WriteWallpaperPlacement(registry, tiled, x, y);
  return WriteBmpFile(bitmapPath, *picture);
}

namespace {

using Clock = std::chrono::steady_clock;

// What one more command may take before the whole hand-off's deadline.
std::chrono::milliseconds budget(Clock::time_point deadline, const WallpaperOptions& options) {
  // Rounding up keeps 0.4 ms left from becoming 0. With 1200.4 ms left and a 5000 ms command
  // timeout this gives 1201 ms; past the deadline it clamps to 0.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max(std::chrono::milliseconds(0), std::min(left, options.commandTimeout));
}

// Runs the desktop's own commands; true when the first one (the picture
// itself) was taken.
bool tellDesktop(DesktopFamily family, const std::string& path, bool tiled, const WallpaperOptions& options,
                 Clock::time_point deadline) {
  std::vector<Argv> commands;
  if (family == DesktopFamily::Xfce) {
    // XFCE's commands are built from its listing of current settings, so the listing's output is
    // kept. If it fails, nothing more is tried and the caller falls back to the root window.
    CommandResult listing = RunCommand(XfceListCommand(), budget(deadline, options), true);
    if (!listing.succeeded()) return false;
    commands = XfceWallpaperCommands(listing.output, path, tiled);
  } else {
    commands = DesktopWallpaperCommands(family, path, tiled);
  }
  if (commands.empty()) return false;
  // Only the first command decides success. The rest run while time remains and their results are
  // ignored.
  bool first = RunCommand(commands.front(), budget(deadline, options)).succeeded();
  if (!first) return false;
  // The budget is checked before each later command, so the loop stops once the deadline has
  // passed.
  for (size_t i = 1; i < commands.size() && budget(deadline, options).count() > 0; ++i)
    RunCommand(commands[i], budget(deadline, options));
  return true;
}

// The picture placed at its origin on a screen-sized bitmap, for a desktop
// tool that can only centre it; `path` itself when no placing is needed or
// possible.
std::string placedForDesktop(const std::string& path, bool tiled, int originX, int originY,
                             const WallpaperOptions& options) {
  // Composing is needed only for an untiled picture off the origin on a screen of known size.
  if (tiled || (originX == 0 && originY == 0) || options.screenWidth <= 0 || options.screenHeight <= 0) return path;
  BmpResult bitmap = ReadBmpFile(path, options.maxPixels);
  const auto* picture = std::get_if<OwnedPicture>(&bitmap);
  // An unreadable bitmap is handed over as it is, so the desktop still gets a picture, centred.
  if (picture == nullptr) return path;
  OwnedPicture placed = ComposeDesktop(picture->view(), options.screenWidth, options.screenHeight, false, originX,
                                       originY, options.background);
  std::string out = PlacedWallpaperPath(path);
  // If the composed bitmap cannot be written, the original path is used instead.
  return WriteBmpFile(out, placed.view()) ? out : path;
}

}  // namespace

std::string PlacedWallpaperPath(const std::string& path) {
  // "/a/wall.bmp" gives "/a/wall-placed.bmp" and "/a/pic" gives "/a/pic-placed.bmp". A name that
  // is only ".bmp", or one with a mixed-case ".Bmp", keeps its suffix.
  std::string base = path;
  if (base.size() > 4 && (base.compare(base.size() - 4, 4, ".bmp") == 0 || base.compare(base.size() - 4, 4, ".BMP") == 0))
    base.erase(base.size() - 4);
  return base + "-placed.bmp";
}

WallpaperRoute ApplyWallpaper(const Registry& registry, const std::string& path, bool tiled, int originX,
                              int originY, const WallpaperOptions& options) {
  // The path is recorded before either route is tried, whatever the outcome.
  WriteRegistryValue(registry, RegRoot::CurrentUser, kDesktopKey, "Wallpaper", path);
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  DesktopFamily family = DesktopFamilyOf(desktop ? desktop : "");
  // One deadline covers every command of the hand-off, including XFCE's listing.
  const Clock::time_point deadline = Clock::now() + options.totalTimeout;
  // Because of the short-circuit, the composed bitmap is made only when a known desktop family is
  // present.
  if (family != DesktopFamily::None &&
      tellDesktop(family, placedForDesktop(path, tiled, originX, originY, options), tiled, options, deadline))
    return WallpaperRoute::DesktopSetting;

  // The root-window route reads the original bitmap, because SetRootWindowWallpaper composes with
  // the origin itself.
  BmpResult bitmap = ReadBmpFile(path, options.maxPixels);
  const auto* picture = std::get_if<OwnedPicture>(&bitmap);
  if (picture == nullptr) return WallpaperRoute::Failed;
  return SetRootWindowWallpaper(picture->view(), tiled, originX, originY, options.background)
             ? WallpaperRoute::RootWindow
             : WallpaperRoute::Failed;
}

}  // namespace lumadex::platform
