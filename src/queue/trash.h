// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Deleting a picture "from disk" moves it to the desktop's trash (the
// freedesktop.org home trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash),
// so that a mistaken answer in the delete dialog can be undone from the
// file manager.
#pragma once

#include <string>

namespace lumadex::queue {

// The home trash folder: $XDG_DATA_HOME/Trash, else $HOME/.local/share/Trash;
// empty when neither variable is set.
std::string HomeTrashFolder();

// Moves the file into the home trash with its ".trashinfo" record (original
// path and deletion time), choosing a free name there. A file on another
// file system is copied into the trash and then removed. Returns 0, or the
// errno of the step that failed (the file is then left where it was).
int MoveToTrash(const std::string& path);

}  // namespace lumadex::queue
