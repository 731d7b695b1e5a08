// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A queue copied over from Windows names pictures such as
// "C:\My Pictures\Summer\BEACH.JPG", none of which exists here. When the
// user relinks such a queue, the relink command offers to map the Windows
// folder that the missing pictures share to a folder of this machine, once
// for the whole queue, finding each name there without regard to case.
#pragma once

#include <optional>
#include <string>

#include "queue/context.h"

namespace lumadex::queue {

// The Windows folder under which every missing picture of the queue was
// listed, when most of the queue's pictures are missing and each missing
// one names a Windows path; nothing otherwise (also when the missing
// pictures share no folder, e.g. two drives). Reads every entry.
std::optional<std::string> WindowsFolderToMap(QueueContext& ctx);

struct WindowsRelinkCount {
  int found = 0;    // pictures now pointing at a file of this machine
  int missing = 0;  // Windows pictures under the folder still not found
  int sounds = 0;   // sounds mapped with them
};

// Points every entry whose picture lies under `windowsFolder` at the same
// name under `localFolder` (each component looked up without regard to
// case). Only entries whose picture is found change, path and (when it is
// found too) sound, under the entry's lock; the others keep their Windows
// path so that another folder can be offered for them later.
WindowsRelinkCount RelinkWindowsFolder(QueueContext& ctx, const std::string& windowsFolder,
                                       const std::string& localFolder);

namespace messages {
inline std::string proposeWindowsMapping(const std::string& windowsFolder) {
  return "The pictures of this queue were listed on Windows, under " + windowsFolder +
         ".  Would you like to choose the folder of this computer that holds them now?  Every picture of the "
         "queue will be looked for there, whatever the case of its name.  Click No to relink the selected "
         "images only.";
}
inline std::string windowsMappingDone(const WindowsRelinkCount& c) {
  std::string s = std::to_string(c.found) + " image(s) found and relinked.";
  if (c.missing > 0) s += "  " + std::to_string(c.missing) + " image(s) are still missing.";
  return s;
}
}  // namespace messages

}  // namespace lumadex::queue
