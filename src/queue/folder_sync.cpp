// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/folder_sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "common/regular_file.h"
#include "common/text.h"
#include "imaging/decode_by_content.h"
#include "imaging/ico.h"
#include "queue/editing.h"
#include "queue/paths.h"
#include "queue/record_file.h"
#include "queue/record_io.h"

namespace lumadex::queue {

namespace {

// New entries are written this many to one hold of the header's lock, so
// another editor waits a short while at most.
constexpr int kAddBatch = 400;
// Enough of a file for every decoder's probe.
constexpr size_t kSniffBytes = 4096;

using FileId = std::pair<dev_t, ino_t>;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Folds only A–Z; other bytes, including non-ASCII letters, compare by their raw value.
char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares by the natural rule; 0 when equal under it.
int naturalCompare(const std::string& a, const std::string& b) {
  // Separate indexes for a and b, because matching digit runs can differ in length.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      size_t ie = i, je = j;
      while (ie < a.size() && isDigit(a[ie])) ++ie;
      while (je < b.size() && isDigit(b[je])) ++je;
      // Leading zeros are skipped but one digit is always kept, so "007" and "7" are equal here.
      // NaturalLess then breaks the tie by bytes.
      size_t is = i, js = j;
      while (is + 1 < ie && a[is] == '0') ++is;
      while (js + 1 < je && b[js] == '0') ++js;
      // Compares run lengths instead of converting to numbers, so any number of digits works
      // without overflow. For "img2" and "img10", the runs have 1 and 2 digits, so "img2" comes
      // first.
      if (ie - is != je - js) return ie - is < je - js ? -1 : 1;
      // With equal lengths, comparing the digits as text gives the numeric order.
      if (int c = a.compare(is, ie - is, b, js, je - js); c != 0) return c < 0 ? -1 : 1;
      i = ie;
      j = je;
      continue;
    }
    const char ca = lowerChar(a[i]), cb = lowerChar(b[j]);
    // Compared as unsigned so bytes above 127 sort after ASCII.
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
    ++i;
    ++j;
  }
  // One name is a prefix of the other under the rule; the shorter one sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// Hidden files and folders, and the trash folders other systems leave on
// shared drives (the desktop's own trash is hidden already).
bool skippedName(const std::string& name) {
  // The leading-dot test also drops readdir's "." and ".." entries.
  if (name.empty() || name[0] == '.') return true;
  const std::string up = upperAscii(name);
  // Trash names are matched without regard to case.
  return up == "$RECYCLE.BIN" || up == "RECYCLER" || up == "RECYCLED";
}

// Strips trailing slashes but keeps a lone "/", so "/pics//" becomes "/pics" and the root stays
// valid.
std::string trimSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// One Walker serves every root of a scan, so its seen sets span all roots. A folder or file
// reachable from two followed roots is taken once.
class Walker {
 public:
  Walker(const FollowRule& rule, const std::function<void(int)>& onProgress, FolderScan& out)
      : rule_(rule), onProgress_(onProgress), out_(out) {}

  void walkRoot(const std::string& folder) {
    struct stat st {};
    // A root that is absent or not a folder is recorded. inReach later uses that list to keep its
    // entries.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      out_.missingFolders.push_back(folder);
      return;
    }
    // Skips a root that was already reached, either listed twice or walked earlier as a sub-folder
    // of another root.
    if (!seenFolders_.insert({st.st_dev, st.st_ino}).second) return;  // followed twice
    walk(folder);
  }

 private:
  void walk(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    // A folder that cannot be opened is skipped without being recorded as missing.
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
      if (!skippedName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    // Names are sorted before anything is read, so pictures are appended in natural order.
    // Sub-folders are collected here and walked only after all of this folder's files.
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<std::pair<std::string, FileId>> subFolders;
    // Avoids "//" when walking the root folder.
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    for (const std::string& name : names) {
      const std::string path = prefix + name;
      struct stat st {};
      // stat follows links; a link that points into a loop fails with ELOOP.
      if (::stat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        if (rule_.recursive) subFolders.emplace_back(path, FileId{st.st_dev, st.st_ino});
        continue;
      }
      if (!S_ISREG(st.st_mode)) continue;
      // Counts every regular file, including unwanted types, and reports at 100, 200 and so on.
      if (++looked_ % 100 == 0 && onProgress_) onProgress_(looked_);
      PathParts parts;
      SplitPath(path, parts);
      // The cheap extension test comes first; only files that pass it are opened and read.
      if (!TypeWanted(rule_, parts.extension)) continue;
      // Identity is claimed before the content test. A second name for a non-picture is therefore
      // not counted twice in notPictures.
      if (!seenFiles_.insert({st.st_dev, st.st_ino}).second) continue;
      if (!IsPictureByContent(path)) {
        ++out_.notPictures;
        continue;
      }
      out_.pictures.push_back(path);
      // pictureIds stays index-aligned with pictures; FoundIndex depends on that.
      out_.pictureIds.emplace_back(st.st_dev, st.st_ino);
    }
    for (const auto& [sub, id] : subFolders) {
      // A folder met before is a loop or a second way to the same pictures.
      if (!seenFolders_.insert(id).second) {
        ++out_.linksSkipped;
        continue;
      }
      walk(sub);
    }
  }

  const FollowRule& rule_;
  const std::function<void(int)>& onProgress_;
  FolderScan& out_;
  std::set<FileId> seenFolders_;
  std::set<FileId> seenFiles_;
  int looked_ = 0;
};

// Whether `path` lies where the walk of `rule` reaches, in a folder that is
// there (true) or in one that is missing (missingOut).
bool inReach(const FollowRule& rule, const std::vector<std::string>& missing, const std::string& path,
             bool& missingOut) {
  // Reset first, because the loop only ever sets it to true.
  missingOut = false;
  for (const std::string& raw : rule.folders) {
    const std::string folder = trimSlashes(raw);
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    // The path must be strictly longer than the prefix, so the folder itself never counts as
    // inside it.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
    // A flat rule reaches only files directly in the folder: no further "/" may follow the prefix.
    if (!rule.recursive && path.find('/', prefix.size()) != std::string::npos) continue;
    // A missing folder is noted, but the search goes on, since another followed folder that is
    // present may still reach the path.
    if (std::find(missing.begin(), missing.end(), folder) != missing.end()) {
      missingOut = true;
      continue;
    }
    return true;
  }
  return false;
}

// The pictures found, looked up by path and by file identity.
struct FoundIndex {
  std::unordered_map<std::string, size_t> byPath;
  std::map<FileId, size_t> byId;
  explicit FoundIndex(const FolderScan& scan) {
    for (size_t i = 0; i < scan.pictures.size(); ++i) {
      // Paths and identities are each unique, because the Walker takes each file once.
      byPath.emplace(scan.pictures[i], i);
      byId.emplace(scan.pictureIds[i], i);
    }
  }
};

enum class Verdict { Keep, Remove };

// The verdict on one entry; marks the picture it stands for as present.
Verdict judge(const std::string& entryPath, const FollowRule& rule, const FolderScan& scan,
              const FoundIndex& found, std::vector<bool>& present) {
  // The exact path was found by the walk, so the entry is kept.
  if (auto it = found.byPath.find(entryPath); it != found.byPath.end()) {
    present[it->second] = true;
    return Verdict::Keep;
  }
  struct stat st {};
  // Anything that is not a regular file counts as gone.
  const bool exists = ::stat(entryPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (exists) {
    // The same picture reached by another way (a link, a second name).
    if (auto it = found.byId.find(FileId{st.st_dev, st.st_ino}); it != found.byId.end()) {
      present[it->second] = true;
      return Verdict::Keep;
    }
  }
  // A file that is gone is kept only when it lies in a missing followed folder, such as an
  // unmounted drive. A file that exists but was not found is removed only if the walk reached its
  // folder, so it was filtered out or is not a picture. Files outside the followed folders are
  // kept.
  bool inMissingFolder = false;
  const bool reached = inReach(rule, scan.missingFolders, entryPath, inMissingFolder);
  if (!exists) return inMissingFolder ? Verdict::Keep : Verdict::Remove;
  return reached ? Verdict::Remove : Verdict::Keep;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  // The byte tie-break keeps the order strict and total: "a07" and "a7" are equal by value, and
  // '0' < '7' puts "a07" first.
  const int c = naturalCompare(a, b);
  return c != 0 ? c < 0 : a < b;
}

bool TypeWanted(const FollowRule& rule, const std::string& extension) {
  std::string ext = extension;
  const int code = ImageTypeOf(ext);
  // A type code of 0 is rejected even with an empty filter.
  if (code == 0) return false;
  if (rule.types.empty()) return true;
  for (const std::string& t : rule.types) {
    std::string wanted = "." + t;
    // Filter entries are compared by type code, not by spelling.
    if (ImageTypeOf(wanted) == code) return true;
  }
  return false;
}

bool IsPictureByContent(const std::string& path) {
  RegularFile file = RegularFile::open(path);
  if (!file.isOpen()) return false;
  // Only the first kSniffBytes are read; a shorter file gives a shorter span.
  std::array<std::uint8_t, kSniffBytes> buf{};
  const ssize_t have = file.readFully(buf.data(), buf.size());
  // An empty file or a failed read is not a picture.
  if (have <= 0) return false;
  const std::span<const std::uint8_t> head(buf.data(), static_cast<size_t>(have));
  // True when some decoder in that list accepts the head.
  return imaging::FindContentDecoder(head, imaging::IcoContentDecoders()) != nullptr;
}

FolderScan ScanFolders(const FollowRule& rule, const std::function<void(int)>& onProgress) {
  FolderScan out;
  Walker walker(rule, onProgress, out);
  // Roots are trimmed so "/pics/" and "/pics" share one identity. missingFolders then holds the
  // trimmed form that inReach compares against.
  for (const std::string& folder : rule.folders) walker.walkRoot(trimSlashes(folder));
  return out;
}

SyncReport SyncQueue(QueueContext& ctx, const FollowRule& rule, bool dryRun,
                     const std::function<void(int)>& onProgress) {
  SyncReport report;
  // The slow walk runs before any lock is taken.
  const FolderScan scan = ScanFolders(rule, onProgress);
  report.missingFolders = scan.missingFolders;
  report.notPictures = scan.notPictures;
  report.linksSkipped = scan.linksSkipped;
  const FoundIndex found(scan);
  // present[i] becomes true when some entry stands for picture i. Pictures still false at the end
  // are the ones to add.
  std::vector<bool> present(scan.pictures.size(), false);
  const std::string& queuePath = ctx.env.queueFilePath;

  // 1. The verdict on every entry, and the removals, under one hold of the
  // header's lock so that positions cannot move meanwhile.
  auto judgeAll = [&](QueueHeader& h, const std::function<std::optional<QueueEntry>(int slot)>& read) {
    std::vector<int> gone;
    for (int p = 1; p <= h.count; ++p) {
      auto e = read(SlotOf(h, p));
      // An unreadable entry is listed as neither kept nor removed.
      if (!e) continue;  // unreadable: left alone
      const std::string path = trimBlanks(e->path);
      if (judge(path, rule, scan, found, present) == Verdict::Keep) {
        report.kept.push_back(path);
      } else {
        report.removed.push_back(path);
        gone.push_back(p);
      }
    }
    return gone;
  };
  if (dryRun) {
    auto h = ReadHeaderRecord(queuePath);
    if (!h) {
      report.ok = false;
      report.failure = "the queue cannot be read";
      return report;
    }
    judgeAll(*h, [&](int slot) { return ReadEntryRecord(queuePath, slot); });
    // The estimate is the free room after the removals. For example, if the count is 30 below the
    // limit before 20 removals, 50 new pictures fit, and the rest go to notFitted.
    int room = kMaxEntries - (h->count - static_cast<int>(report.removed.size()));
    for (size_t i = 0; i < scan.pictures.size(); ++i) {
      if (present[i]) continue;
      // Paths that are too long do not use up room.
      if (scan.pictures[i].size() > layout::kPathWidth) report.tooLong.push_back(scan.pictures[i]);
      else if (room-- > 0) report.added.push_back(scan.pictures[i]);
      else report.notFitted.push_back(scan.pictures[i]);
    }
    return report;
  }

  int err = 0;
  const EditOutcome removal = EditHeader(ctx.state, queuePath, [&](QueueHeader& h, RecordFile& file) {
    // Cleared and reset first, so the results reflect only the pass made under the lock.
    report.kept.clear();
    report.removed.clear();
    std::fill(present.begin(), present.end(), false);
    const std::vector<int> gone = judgeAll(h, [&](int slot) -> std::optional<QueueEntry> {
      auto bytes = file.readRecord(layout::slotOffset(static_cast<size_t>(slot)), layout::kEntryRecordSize,
                                   layout::kEntryRecordSize);
      return bytes ? DecodeEntry(*bytes) : std::nullopt;
    });
    // Released from the last position backwards, so removing one cannot move a position that is
    // still waiting in `gone`.
    for (auto p = gone.rbegin(); p != gone.rend(); ++p) ReleasePosition(h, *p);
    return true;
  }, &err);
  if (removal != EditOutcome::Done) {
    report.ok = false;
    // EBUSY gets its own message. Otherwise the system's text is shown, with EIO standing in when
    // no error was set.
    report.failure = err == EBUSY ? "the queue is busy"
                                  : "the queue could not be changed (" + std::string(std::strerror(err ? err : EIO)) + ")";
    // After a failure, nothing is reported as kept or removed.
    report.kept.clear();
    report.removed.clear();
    return report;
  }

  // 2. The new pictures at the end, a batch to each hold of the lock.
  std::vector<std::string> toAdd;
  for (size_t i = 0; i < scan.pictures.size(); ++i) {
    if (present[i]) continue;
    if (scan.pictures[i].size() > layout::kPathWidth) report.tooLong.push_back(scan.pictures[i]);
    else toAdd.push_back(scan.pictures[i]);
  }
  size_t next = 0;
  while (next < toAdd.size()) {
    size_t taken = 0;
    bool full = false;
    // `next` advances only after a Done outcome, so a batch whose step failed is never reported as
    // added.
    const EditOutcome outcome = EditHeader(ctx.state, queuePath, [&](QueueHeader& h, RecordFile& file) {
      taken = 0;
      while (next + taken < toAdd.size() && taken < kAddBatch) {
        // The limit is checked for each entry. A batch cut short here still commits what it has
        // taken.
        if (h.count >= kMaxEntries) {
          full = true;
          break;
        }
        // The count is raised first, so the new entry's position equals the count.
        h.count = static_cast<Int16>(h.count + 1);
        const int slot = TakeFreeSlot(h, h.count);
        if (slot == 0) return false;
        const auto bytes = EncodeEntry(MakeNewEntry(ctx, toAdd[next + taken]));
        if (!file.writeRecord(layout::slotOffset(static_cast<size_t>(slot)), bytes, layout::kEntryRecordSize))
          return false;
        ++taken;
      }
      // Returns false when the queue was already full and nothing was taken.
      return taken > 0;
    }, &err);
    if (outcome == EditOutcome::Done) {
      report.added.insert(report.added.end(), toAdd.begin() + static_cast<long>(next),
                          toAdd.begin() + static_cast<long>(next + taken));
      next += taken;
    }
    // Tested before the failure check, so a queue that is full at the start of a batch ends
    // without a failure.
    if (full) break;
    if (outcome != EditOutcome::Done) {
      report.ok = false;
      report.failure = "the queue could not be changed (" + std::string(std::strerror(err ? err : EIO)) + ")";
      return report;
    }
  }
  // Whatever was not added because the queue filled goes to notFitted.
  report.notFitted.assign(toAdd.begin() + static_cast<long>(next), toAdd.end());
  // Flags are grown to the count held in ctx.state.header.
  ctx.state.growShownFlags(ctx.state.header.count);
  return report;
}

}  // namespace lumadex::queue
