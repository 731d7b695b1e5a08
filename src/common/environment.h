// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The values that start-up gathers once and every subsystem reads: run mode,
// folders, screen facts and the system version. One object, owned by the
// program and passed by reference, so every test starts from a clean state.
#pragma once

#include <cstdint>
#include <string>

#include "common/numeric.h"

namespace lumadex {

enum class RunMode : Int16 {
  None = 0,
  Configure = 1,       // "/C" or no switch: the configuration window
  Saver = 2,           // "/S": the full-screen saver
  ChangePassword = 3,  // "/A": the screen-saver password change
  DisplayPreview = 4,  // "/P": drawn into a host window's little monitor
  PanePreview = 5,     // "/W": the configuration window's live preview pane
};

inline constexpr const char* kProgramTitle = "Lumadex32 Image Screen Saver";
inline constexpr const char* kAppName = "Halvoran";
inline constexpr const char* kSettingsSection = "Lumadex32";
inline constexpr const char* kSaverWindowCaption = "Screen Saver Main Form";

struct Environment {
  RunMode runMode = RunMode::None;
  // The window id that follows "/P", "/A" and "/W" (an X11 window here).
  Int32 hostWindow = 0;

  std::string appName = kAppName;
  std::string settingsSection = kSettingsSection;
  std::string programTitle = kProgramTitle;

  // The folder that stands in for the system folder: the user's home folder.
  std::string windowsDirectory;
  // The support-file folder recorded by the install step ("FilePath").
  std::string installPath;
  std::string helpFilePath;
  // Folder for temporary files.
  std::string tempDirectory;
  // Where the wallpaper bitmap is kept; a folder that survives a reboot.
  std::string wallpaperBitmapPath;

  Int16 twipsPerPixelX = 15;
  Int16 twipsPerPixelY = 15;
  Int16 screenWidthPx = 0;
  Int16 screenHeightPx = 0;
  // Bits per pixel of the display, normalised to 1, 2, 3, 4, 8 or 24.
  Int16 screenColorDepth = 24;

  // Major * 100 + minor, and the platform id (2 = the NT family).
  Int16 osVersion = 0;
  Int32 osPlatform = 0;

  // Line break inside message texts.
  std::string lineBreak = "\n";
  // Separator of number lists in settings.
  std::string listSeparator = " ";

  // Raised while settings are pushed into controls.
  bool loading = false;

  // Full path of the current queue file.
  std::string queueFilePath;
  // The user's own folder for files kept across runs (the untitled queue,
  // the wallpaper bitmap); the support folder is usually not writable.
  std::string userDataDirectory;
};

}  // namespace lumadex
