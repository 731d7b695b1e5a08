// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The wallpaper the saver leaves behind: the last picture is kept as a
// Windows bitmap with the desktop's tiling and origin values beside it, and
// made the desktop's wallpaper when the saver closes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/numeric.h"
#include "platform/pixel_view.h"
#include "platform/registry.h"

namespace lumadex::platform {

// Stores the desktop's placement of its wallpaper under "Control
// Panel\Desktop": "TileWallpaper" (1 or 0) and the origin values.
void WriteWallpaperPlacement(const Registry& registry, Flag16 tiled, Int16 x, Int16 y);

// Stores the wallpaper: "TileWallpaper" and the origin values under
// "Control Panel\Desktop", then the picture as a 24-bit bitmap at
// `bitmapPath`, replacing the file. Does nothing when `picture` is null or
// empty. False only when the bitmap could not be stored (the values are
// written all the same).
bool WriteWallpaperFile(const Registry& registry, const PixelView* picture, Int16 x, Int16 y, Flag16 tiled,
                        const std::string& bitmapPath);

// Which way a wallpaper was applied.
enum class WallpaperRoute { DesktopSetting, RootWindow, Failed };

struct WallpaperOptions {
  // The colour around an untiled picture on the bare X root, 0x00RRGGBB.
  std::uint32_t background = 0;
  // How long a desktop's settings command may take.
  std::chrono::milliseconds commandTimeout = std::chrono::seconds(5);
  // How long the whole hand-off may take, every command together.
  std::chrono::milliseconds totalTimeout = std::chrono::seconds(5);
  // The screen's size: a desktop tool places an untiled picture only
  // centred, so one with an origin is handed over composed at its origin on
  // a bitmap of this size. 0 when unknown (the picture goes as it is).
  int screenWidth = 0;
  int screenHeight = 0;
  // The most pixels read back from the bitmap.
  std::size_t maxPixels = 64u << 20;
};

// Makes the bitmap the desktop wallpaper with the given tiling and origin
// and records it as "Wallpaper" under "Control Panel\Desktop". Desktops
// named in XDG_CURRENT_DESKTOP that keep a wallpaper setting of their own
// (GNOME and its relatives, Cinnamon, MATE, XFCE, Plasma) are told through
// their own tools, which place the picture tiled or centred (an untiled
// picture with an origin goes to them composed at its origin on a
// screen-sized bitmap beside the first, PlacedWallpaperPath); every other
// desktop, or one whose tool could not be run, gets it on the X root window,
// where the origin is honoured too. Takes at most options.totalTimeout for
// the desktop's tools.
WallpaperRoute ApplyWallpaper(const Registry& registry, const std::string& path, bool tiled, int originX,
                              int originY, const WallpaperOptions& options = {});

// Where the composed bitmap for a desktop tool is kept: beside `path`.
std::string PlacedWallpaperPath(const std::string& path);

// The wallpaper hand-off as the saver sees it; tests use the recording one.
class Wallpaper {
 public:
  virtual ~Wallpaper() = default;
  virtual bool WriteWallpaperFile(const PixelView* picture, Int16 x, Int16 y, Flag16 tiled) = 0;
  virtual void ApplyWallpaper(bool tiled, int originX, int originY) = 0;
};

class SystemWallpaper final : public Wallpaper {
 public:
  SystemWallpaper(const Registry& registry, std::string bitmapPath, WallpaperOptions options = {})
      : registry_(registry), bitmapPath_(std::move(bitmapPath)), options_(options) {}
  bool WriteWallpaperFile(const PixelView* picture, Int16 x, Int16 y, Flag16 tiled) override {
    return platform::WriteWallpaperFile(registry_, picture, x, y, tiled, bitmapPath_);
  }
  void ApplyWallpaper(bool tiled, int originX, int originY) override {
    platform::ApplyWallpaper(registry_, bitmapPath_, tiled, originX, originY, options_);
  }

 private:
  const Registry& registry_;
  std::string bitmapPath_;
  WallpaperOptions options_;
};

class RecordingWallpaper final : public Wallpaper {
 public:
  struct Written {
    int width, height;
    Int16 x, y;
    Flag16 tiled;
  };
  struct Applied {
    bool tiled;
    int originX, originY;
  };
  std::vector<Written> written;  // one per picture stored
  std::vector<Applied> applied;
  bool failWrites = false;

  bool WriteWallpaperFile(const PixelView* picture, Int16 x, Int16 y, Flag16 tiled) override {
    if (picture == nullptr || !picture->valid()) return true;
    if (failWrites) return false;
    written.push_back({picture->width, picture->height, x, y, tiled});
    return true;
  }
  void ApplyWallpaper(bool tiled, int originX, int originY) override { applied.push_back({tiled, originX, originY}); }
};

}  // namespace lumadex::platform
