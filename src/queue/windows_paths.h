// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Turning the Windows paths that a queue or a settings export brought along
// ("C:\My Pictures\Summer\BEACH.JPG") into paths of this machine: a folder
// mapping chosen by the user replaces the Windows prefix, backslashes become
// "/", and every further component is looked up in the real folder without
// regard to case, as Windows names are case-blind. Nothing is guessed: a name
// that matches several files in different case is reported, not chosen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumadex::queue {

// One "--map WINDOWS=LOCAL" of the user: a Windows folder prefix (a drive
// such as "C:\" or "c:\My Pictures", or a UNC share "\\server\share") and
// the local folder that stands for it.
struct FolderMap {
  std::string windowsPrefix;  // as given; compared without regard to case
  std::string localFolder;    // absolute, without a trailing "/"
};

// Parses "WINDOWS=LOCAL", splitting at the first "=" (Windows folder names
// rarely hold one, local ones may). A local folder starting with "~/" is
// taken from `home`. Nothing when either side is empty or the local side is
// not absolute.
std::optional<FolderMap> ParseFolderMap(std::string_view text, const std::string& home);

// How the text of a stored path is to be read: the Windows program stored
// names in its ANSI code page. UTF-8 texts (written by this program) are
// taken as they stand.
enum class CodePage { Windows1252, Latin1, Utf8 };
// Nothing for a name this program does not know.
std::optional<CodePage> CodePageByName(std::string_view name);
// The text as UTF-8. With a Windows code page, a text that is already
// well-formed UTF-8 holding non-ASCII characters is taken as UTF-8 (this
// program's own files), anything else is decoded from the code page.
std::string ToUtf8(std::string_view stored, CodePage page);

// Whether a stored path is a Windows one: a drive letter and colon, or a
// path starting with two backslashes.
bool IsWindowsPath(std::string_view path);

enum class MapStatus {
  Found,       // mapped, and the file (or folder) exists
  Missing,     // mapped, but some component is not there
  Ambiguous,   // a component matches several names that differ only in case
  Unmapped,    // no mapping covers the path
  TooLong,     // the mapped path does not fit the field it goes into
  NotWindows,  // not a Windows path: left as it is
};

struct MappedPath {
  MapStatus status = MapStatus::Unmapped;
  std::string path;                     // the local path (as far as it could be resolved)
  std::vector<std::string> candidates;  // for Ambiguous: the names that matched
};

// Maps one Windows path with the longest matching prefix of `maps`. The
// components after the prefix are looked up one by one in the real folders;
// the ones past the first that is missing are kept as written. `fieldWidth`
// is the most bytes the result may take (0: no limit).
MappedPath MapWindowsPath(std::string_view windowsPath, const std::vector<FolderMap>& maps,
                          size_t fieldWidth = 0);

// The name of a status, for reports ("found", "missing", ...).
const char* MapStatusName(MapStatus s);

}  // namespace lumadex::queue
