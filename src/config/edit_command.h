// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The edit command: opens the selected queue entry's picture in the maker's
// external image editor, whose folder the editor records under its own
// settings section.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "queue/state.h"

namespace lumadex::config {

inline constexpr const char* kEditorSection = "Rstv32";
inline constexpr const char* kEditorProgram = "/rstv32";
inline constexpr const char* kIconEditMessage = "The Rastelo/32 program cannot edit .ICO files.";

// The editor's path: "ProgramPath" of its section followed by "/rstv32".
std::string EditCommandPath(const platform::Registry& reg, const std::string& appName);

// The position (1-based) of the first selected list item, or nothing when
// no item is selected.
using FirstSelected = std::function<std::optional<int>()>;

// What the edit command does.
struct EditAction {
  bool start = false;             // start `argv` as a new process
  std::vector<std::string> argv;  // the editor, and the picture when there is one
  std::string message;            // a box to show instead (the icon case)
  bool clearSelection = false;    // the selection is cleared before the start
};

// Reads the first selected entry (up to 11 tries while the queue file is
// busy; after the last failed try it does nothing) and gives the editor
// with the entry's trimmed path. An icon gives the message and no start.
// With no selection the editor starts alone.
EditAction EditSelectedImage(const std::string& editCommand, queue::QueueState& state,
                             const std::string& queueFilePath, const FirstSelected& firstSelected);

}  // namespace lumadex::config
