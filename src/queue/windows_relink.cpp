// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/windows_relink.h"

#include <vector>

#include "common/text.h"
#include "queue/layout.h"
#include "queue/paths.h"
#include "queue/record_io.h"
#include "queue/windows_paths.h"

namespace lumadex::queue {

namespace {

// The folder components of a Windows path, the file name left off: the
// root ("C:" or "\\server\share") first.
std::vector<std::string> FolderParts(const std::string& path) {
  // Worked cases: "\\srv\share\Pics\a.jpg" gives {"\\srv\share", "Pics"}, and "C:\Pics\a.jpg"
  // gives {"C:", "Pics"}, because the loop below treats the drive as an ordinary first component.
  std::vector<std::string> parts;
  std::string part;
  size_t i = 0;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // "\\server\share" is one root.
    const size_t server = path.find_first_of("\\/", 2);
    // If no separator follows the server or the share, the whole path becomes the root and the
    // result holds no folders.
    const size_t share = server == std::string::npos ? server : path.find_first_of("\\/", server + 1);
    parts.push_back(path.substr(0, share));
    if (share == std::string::npos) return parts;
    i = share + 1;
  }
  for (; i < path.size(); ++i) {
    if (path[i] == '\\' || path[i] == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  return parts;  // the last part, the file name, is not pushed
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string s;
  // Each part is followed by a backslash, so {"C:", "Pics"} becomes "C:\Pics\" and an empty list
  // becomes an empty string.
  for (const std::string& p : parts) s += p + '\\';
  return s;
}

}  // namespace

std::optional<std::string> WindowsFolderToMap(QueueContext& ctx) {
  QueueState& st = ctx.state;
  const int count = st.header.count;
  if (count < 1) return std::nullopt;
  int missing = 0;
  std::optional<std::vector<std::string>> common;
  for (int p = 1; p <= count && p <= kMaxEntries; ++p) {
    auto e = ReadEntryRecord(ctx.env.queueFilePath, SlotOf(st.header, p));
    if (!e) continue;
    const std::string path = trimBlanks(e->path);
    // Entries for which FileExists gives -1 are passed over. Every other readable entry counts
    // toward missing.
    if (FileExists(path) == -1) continue;
    ++missing;
    // A single counted entry that is not a Windows path is enough to offer no folder at all.
    if (!IsWindowsPath(path)) return std::nullopt;
    const std::vector<std::string> parts = FolderParts(path);
    if (!common) {
      common = parts;
      continue;
    }
    size_t same = 0;
    // This trims the shared prefix to the leading components that are equal under ASCII
    // upper-casing, so "C:\Pics" and "c:\PICS\Old" share "C:\Pics", spelled as the first entry had
    // it.
    while (same < common->size() && same < parts.size() && upperAscii((*common)[same]) == upperAscii(parts[same]))
      ++same;
    common->resize(same);
  }
  // More than half of the header's count must be counted as missing: with 10 entries, 5 give
  // nothing and 6 go on. A prefix cut to nothing, as with C: and D:, also gives nothing.
  if (missing * 2 <= count || !common || common->empty()) return std::nullopt;
  return Joined(*common);
}

WindowsRelinkCount RelinkWindowsFolder(QueueContext& ctx, const std::string& windowsFolder,
                                       const std::string& localFolder) {
  WindowsRelinkCount c;
  std::string local = localFolder;
  while (local.size() > 1 && local.back() == '/') local.pop_back();
  const std::vector<FolderMap> maps{{windowsFolder, local}};
  QueueState& st = ctx.state;
  for (int p = 1; p <= st.header.count && p <= kMaxEntries; ++p) {
    const int slot = SlotOf(st.header, p);
    auto e = ReadEntryRecord(ctx.env.queueFilePath, slot);
    if (!e) continue;
    const std::string old = trimBlanks(e->path);
    // The stored text is read as Windows-1252 unless it is already UTF-8, and the result must fit
    // the path field, or the status is TooLong.
    const MappedPath picture = MapWindowsPath(ToUtf8(old, CodePage::Windows1252), maps, layout::kPathWidth);
    if (picture.status == MapStatus::NotWindows || picture.status == MapStatus::Unmapped) continue;
    // Missing, Ambiguous and TooLong all count as still missing, and the entry keeps its Windows
    // path.
    if (picture.status != MapStatus::Found) {
      ++c.missing;
      continue;
    }
    const std::string oldSound = trimBlanks(e->soundFile);
    std::optional<MappedPath> sound;
    if (IsWindowsPath(oldSound)) sound = MapWindowsPath(ToUtf8(oldSound, CodePage::Windows1252), maps, layout::kPathWidth);
    const bool soundFound = sound && sound->status == MapStatus::Found;
    // Only the paths change, and only while the entry still names the same
    // picture: facts cached meanwhile and another window's edit stay.
    const bool changed = EditEntry(ctx.env.queueFilePath, slot, [&](QueueEntry& x) {
      // The path is compared again inside the edit. If it no longer equals the one mapped above,
      // the lambda returns false and writes nothing.
      if (trimBlanks(x.path) != old) return false;
      x.path = picture.path;
      if (soundFound && trimBlanks(x.soundFile) == oldSound) x.soundFile = sound->path;
      // st.entry ends up holding the last entry this loop changed.
      st.entry = x;
      return true;
    });
    if (!changed) continue;
    ++c.found;
    if (soundFound) ++c.sounds;
  }
  return c;
}

}  // namespace lumadex::queue
