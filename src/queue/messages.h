// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The texts the queue commands show, in one place.
#pragma once

#include <string>

namespace lumadex::queue::messages {

inline constexpr const char* kCorrupted =
    "Your Queue file has been corrupted.  Recommended action: Use the Clear Queue option in the File Menu, "
    "then rebuild the queue.  Continuing may cause other errors.";
// A header that was read and found wrong was replaced; the file as it was
// is kept beside it, and the user is told where.
inline std::string corruptedKeptAt(const std::string& copy) {
  return std::string(kCorrupted) + "  The damaged file was kept as " + copy + ".";
}
// A file that holds no queue at all gave way to an empty queue.
inline std::string notAQueueKeptAt(const std::string& path, const std::string& copy) {
  return path + " did not hold a queue, so an empty queue has taken its place.  Its former contents were kept as " +
         copy + ".";
}
// The path runs straight into "does", with no blank between them.
inline std::string missingQueue(const std::string& path) {
  return "The Queue file " + path +
         "does not exist or is on a disconnected drive.  Recommended procedure is to change to a different "
         "queue or start a new one.";
}
inline std::string oldFormat(const std::string& baseName) {
  return baseName +
         " is in an old format.  To use it will require converting to the newer .QU2 format.  Do you want this "
         "conversion done?";
}
inline constexpr const char* kConversionFailed = "An error occurred and the conversion could not be completed.";
inline std::string overwrite(const std::string& path) { return "Overwrite existing " + path + " ?"; }
inline constexpr const char* kQueueExists = "That queue exists.  You must use a unique name.";
inline constexpr const char* kQueueMissing = "Queue does not exist.";
inline constexpr const char* kQueueFull =
    "There are 6,000 entries in this queue.  Lumadex32 cannot support more, so addtional files are not allowed.";
inline constexpr const char* kNotAdded = "An error occurred and the file was not added";
inline constexpr const char* kNameUntitled =
    "Your queue (Image list) is currently 'Untitled.'  Would you like to give it a distinctive name?  You may "
    "also name it later by choosing the 'Queue - Save As' function.";
inline constexpr const char* kNamePrompt = "Please provide a unique name for this queue:";
inline constexpr const char* kNameTitle = "Untitled";
inline std::string nameTaken(const std::string& name) {
  return name + " is already a queue name.  Please Click OK and try another name.";
}
inline std::string nameInvalid(const std::string& name) {
  return name + " is not a valid name for a file.  Click OK and try again.";
}
inline std::string cannotDelete(const std::string& path) {
  return "Unable to delete file " + path + ".  May be read only, or drive may not be accessible.";
}
// A path that does not fit the 260-byte path field of an entry would be cut
// into a path that names nothing, so such a file is refused.
inline std::string pathTooLong(const std::string& path) {
  return "The file " + path +
         " cannot be added to the queue: its full path is longer than the 260 characters a queue entry can "
         "hold.";
}
inline std::string relinkTooLong(int n) {
  return std::to_string(n) +
         " image(s) were not relinked: the new path would be longer than the 260 characters a queue entry can "
         "hold.";
}

}  // namespace lumadex::queue::messages
