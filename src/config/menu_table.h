// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The configuration window's menu bar as one table: captions, shortcuts,
// object names, and the state each entry has once the window has loaded.
// The window builds its menus from it; the commands are wired by name.
#pragma once

#include <array>

namespace lumadex::config {

enum class MenuState {
  Enabled,
  Disabled,
  Hidden,  // shown only when a condition holds (the external editor exists)
};

struct MenuRow {
  const char* menu;     // "&File", "&Image Display", "&Help"
  const char* submenu;  // nullptr, or the submenu's caption
  const char* caption;  // nullptr for a separator
  const char* shortcut;
  const char* name;     // object name of the action
  MenuState afterLoading;
  bool checkable;
};

inline constexpr const char* kFileMenu = "&File";
inline constexpr const char* kDisplayMenu = "&Image Display";
inline constexpr const char* kHelpMenu = "&Help";
inline constexpr const char* kHelpTopicsCaption = "&Help Topics";

// clang-format off
inline constexpr std::array<MenuRow, 31> kMenuRows = {{
  {kFileMenu, nullptr, "&Add Image File", "Ctrl+A", "addImage", MenuState::Enabled, false},
  {kFileMenu, nullptr, "&Edit Image", "Ctrl+E", "editImage", MenuState::Hidden, false},
  {kFileMenu, nullptr, "ReLink Image File", "", "relinkImage", MenuState::Disabled, false},
  {kFileMenu, nullptr, "View Image &Thumbnails", "Ctrl+T", "viewThumbnails", MenuState::Enabled, false},
  {kFileMenu, nullptr, "&Delete Image File", "Ctrl+D", "deleteImage", MenuState::Disabled, false},
  {kFileMenu, "List Details", "File Name Only", "", "fileNameOnly", MenuState::Enabled, true},
  {kFileMenu, "List Details", "Full Path and File Name", "", "fullPath", MenuState::Enabled, true},
  {kFileMenu, nullptr, "Start new Queue File", "", "newQueue", MenuState::Enabled, false},
  {kFileMenu, nullptr, "Change Queue File", "Ctrl+Q", "changeQueue", MenuState::Enabled, false},
  {kFileMenu, nullptr, "Clear Queue File", "", "clearQueue", MenuState::Enabled, false},
  {kFileMenu, nullptr, "Save Queue File As", "", "saveQueueAs", MenuState::Enabled, false},
  {kFileMenu, nullptr, "Delete Queue File", "", "deleteQueue", MenuState::Enabled, false},
  {kFileMenu, nullptr, "Follow Folders\u2026", "", "followFolders", MenuState::Enabled, false},
  {kFileMenu, nullptr, "Temporary Files Folder", "", "tempFolder", MenuState::Enabled, false},
  {kFileMenu, nullptr, nullptr, "", "", MenuState::Enabled, false},
  {kFileMenu, nullptr, "E&xit", "", "exit", MenuState::Enabled, false},
  {kDisplayMenu, nullptr, "Default Resize Options", "", "defaultResize", MenuState::Enabled, false},
  {kDisplayMenu, nullptr, "&Resize Selected Images", "", "resizeSelected", MenuState::Disabled, false},
  {kDisplayMenu, nullptr, "Default Sound", "", "defaultSound", MenuState::Enabled, false},
  {kDisplayMenu, nullptr, "Sounds for Selected Images", "", "soundsSelected", MenuState::Disabled, false},
  {kDisplayMenu, "&Display Order", "&Sequential", "Ctrl+S", "sequential", MenuState::Enabled, true},
  {kDisplayMenu, "&Display Order", "&Random", "Ctrl+R", "random", MenuState::Enabled, true},
  {kDisplayMenu, nullptr, "Start With First Image", "", "startWithFirst", MenuState::Enabled, true},
  {kDisplayMenu, nullptr, "Set Default Position", "Ctrl+O", "defaultPosition", MenuState::Enabled, false},
  {kDisplayMenu, nullptr, "Position Selected Image", "Ctrl+W", "positionSelected", MenuState::Disabled, false},
  {kDisplayMenu, "Tiling", "Tiled", "", "tiled", MenuState::Enabled, true},
  {kDisplayMenu, "Tiling", "Single Image", "", "singleImage", MenuState::Enabled, true},
  {kDisplayMenu, nullptr, "Correct Screen Gamma", "", "correctGamma", MenuState::Enabled, true},
  {kHelpMenu, nullptr, kHelpTopicsCaption, "F1", "helpTopics", MenuState::Enabled, false},
  {kHelpMenu, nullptr, nullptr, "", "", MenuState::Enabled, false},
  {kHelpMenu, nullptr, "About", "Shift+F1", "about", MenuState::Enabled, false},
}};
// clang-format on

}  // namespace lumadex::config
