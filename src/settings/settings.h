// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Every setting of the program: the values held in memory after loading, the
// two loaders that read them from the store with their reading rules and
// limits, and the readers of the desktop's own values.
#pragma once

#include <array>
#include <string>

#include "common/environment.h"
#include "common/numeric.h"
#include "platform/registry.h"

namespace lumadex::settings {

struct SettingsValues {
  // General group.
  float gammaCorrection = 1.0f;
  Int16 defaultOriginX = 0;
  Int16 defaultOriginY = 0;
  Int32 desktopColor = 0;  // red in the low byte
  Flag16 animatePreview = 0;
  Flag16 useGreenTime = 0;
  Int16 greenTime = 0;
  Flag16 truncateFileName = 0;
  Flag16 autoPreview = 0;
  std::string defaultSoundFile;
  std::string soundPath;

  // Saver group.
  Flag16 backgroundIsDesktop = 0;
  Int32 backgroundColor = 0;
  Int16 effectCount = 0;
  // Positions 1..effectCount; position 0 takes the whole text when the count is 0.
  std::array<Int16, 16> effectList{};
  Int16 enterImage = 0;  // 0 none, 1 current wallpaper, 2 next image
  Int16 timerOff = 0;    // 1 when the change timer is off
  Int16 mouseSensitivity = 0;
  Int16 usePassword = 0;
  Int16 changeSeconds = 0;
  Flag16 setWallpaper = 0;
  Flag16 useCommonPalette = 0;
  // Each monitor shows its own picture (else only the primary one does).
  Flag16 picturesOnEveryMonitor = 0;
  // The arrow, page and space keys step through the pictures and pause the
  // changes instead of ending the session.
  Flag16 slideshowKeys = 0;
  // The saver brings a queue that follows folders up to date at its start,
  // in the background.
  Flag16 syncFoldersAtStart = 0;
  Int16 paintTarget = 0;  // 1 full screen, 2 hosted preview
};

// Where the loaders read from: the store and the initialisation file that
// holds the desktop colour.
struct SettingsSource {
  const platform::Registry& registry;
  std::string profilePath;
};

// Loads the general group; a failing step leaves its value as it was.
void LoadGeneralSettings(const SettingsSource& src, const Environment& env, SettingsValues& v);

// Loads the saver group. The desktop colour must have been loaded before.
void LoadSaverSettings(const SettingsSource& src, const Environment& env, SettingsValues& v);

// The flag rules of the table, exposed for the configuration code and tests.
// "ShowPreview" style: "TRUE"/"YES" in any case, or the number -1. Nothing
// when the text cannot be judged (its number does not fit 16 bits).
std::optional<bool> JudgeTrueYesOrMinusOne(const std::string& text);
// "AutoPreview" style: "TRUE", "YES", "1", "-1" or "ON" in any case.
bool JudgeAutoPreview(const std::string& text);
// "SetWallpaper" style: exactly "1" or "-1", or "TRUE"/"YES" in any case.
bool JudgeSetWallpaper(const std::string& text);

// The effect list from its text, as the saver group reads it.
std::array<Int16, 16> ParseEffectList(std::string text, Int16 effectCount);

// The desktop colour from an "R G B" text.
Int32 ParseDesktopColor(std::string text);

// Desktop values under "Control Panel\Desktop".
Int16 ReadTileWallpaper(const platform::Registry& reg);
Int16 ReadWallpaperOriginX(const platform::Registry& reg);
Int16 ReadWallpaperOriginY(const platform::Registry& reg);
// "Wallpaper", or "(None)" when it is empty or names no existing file.
std::string ReadCurrentWallpaper(const platform::Registry& reg);

// Reads and writes the program's own section.
std::string ReadOwnSetting(const platform::Registry& reg, const Environment& env, const std::string& name,
                           const std::string& def);
bool WriteOwnSetting(const platform::Registry& reg, const Environment& env, const std::string& name,
                     const std::string& text);

}  // namespace lumadex::settings
