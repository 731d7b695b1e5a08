// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/edit_command.h"

#include "common/text.h"
#include "queue/paths.h"
#include "queue/record_io.h"
#include "queue/records.h"

namespace lumadex::config {

std::string EditCommandPath(const platform::Registry& reg, const std::string& appName) {
  return platform::ReadAppSetting(reg, appName, kEditorSection, "ProgramPath", "") + kEditorProgram;
}

EditAction EditSelectedImage(const std::string& editCommand, queue::QueueState& state,
                             const std::string& queueFilePath, const FirstSelected& firstSelected) {
  EditAction action;
  std::optional<int> position = firstSelected ? firstSelected() : std::nullopt;
  if (!position) {
    // Nothing to open: the editor starts without a file.
    action.start = true;
    action.argv = {editCommand};
    return action;
  }
  const int slot = queue::SlotOf(state.header, *position);
  bool read = false;
  for (int attempt = 0; attempt < queue::kRecordTries && !read; ++attempt)
    read = queue::ReadEntry(state, queueFilePath, slot);
  if (!read) return action;

  const std::string path = trimBlanks(state.entry.path);
  std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  std::string icon = ".ICO";
  if (queue::ImageTypeOf(extension) == queue::ImageTypeOf(icon)) {
    action.message = kIconEditMessage;
    return action;
  }
  // The editor gets the path as one argument, never through a shell, so a
  // name with blanks or quotes arrives whole.
  action.start = true;
  action.clearSelection = true;
  action.argv = {editCommand, path};
  return action;
}

}  // namespace lumadex::config
