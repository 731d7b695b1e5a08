// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A queue that follows picture folders: finding the pictures of the
// folders, and bringing the queue in line with them. Entries whose files are
// still there keep their place and everything the user set on them; new
// pictures go at the end with the queue's defaults; entries whose files are
// gone are removed. Every change goes through the queue's header lock, in
// short steps, so another editor adding meanwhile loses nothing.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "queue/context.h"

namespace lumadex::queue {

// What a queue follows.
struct FollowRule {
  std::vector<std::string> folders;  // absolute, without a trailing "/"
  bool recursive = false;
  // Extensions without the dot ("jpg", "png"); a type stands for all its
  // spellings (jpg also takes .jpeg). Empty: every type the queue takes.
  std::vector<std::string> types;
  bool operator==(const FollowRule&) const = default;
};

// Compares two names as people count: runs of digits by their value, the
// rest without regard to case; ties by the plain bytes. True when a < b.
bool NaturalLess(const std::string& a, const std::string& b);

// True when the extension (with its dot) passes the rule's type filter and
// names a type the queue takes.
bool TypeWanted(const FollowRule& rule, const std::string& extension);

// True when the file's first bytes are a picture one of the decoders knows
// (only its header is read). False when it cannot be read.
bool IsPictureByContent(const std::string& path);

// The pictures of the followed folders, in the order new ones are added.
struct FolderScan {
  std::vector<std::string> pictures;        // full paths as found
  std::vector<std::pair<dev_t, ino_t>> pictureIds;  // the file of each picture (device, inode)
  std::vector<std::string> missingFolders;  // followed folders that are not there
  int notPictures = 0;   // files with a picture's extension whose content is none
  int linksSkipped = 0;  // folders reached a second time (a loop or another link)
};

// Walks the folders in the order given, each folder's pictures by name in
// natural order before its sub-folders (when recursive), also in natural
// order. Hidden files and folders and the trash are skipped; links are
// followed, each folder and file taken once. `onProgress` (may be empty)
// hears the number of files looked at every 100 files.
FolderScan ScanFolders(const FollowRule& rule, const std::function<void(int)>& onProgress = {});

// What a sync did (or would do, for a dry run).
struct SyncReport {
  std::vector<std::string> kept;       // entries left as they were
  std::vector<std::string> added;      // new pictures put at the end
  std::vector<std::string> removed;    // entries taken out
  std::vector<std::string> notFitted;  // pictures left out: the queue was full
  std::vector<std::string> tooLong;    // pictures left out: the path does not fit an entry
  std::vector<std::string> missingFolders;
  int notPictures = 0;
  int linksSkipped = 0;
  bool ok = true;       // false when a change could not be written
  std::string failure;  // why, when !ok
};

// Brings the queue of ctx.env.queueFilePath in line with the folders. An
// entry is removed when its file is gone, or when it lies in a followed
// folder (within reach of the walk) and is no longer one of its pictures (a
// picture replaced by another kind of file, a type filtered out). Entries
// whose files lie elsewhere are kept, and so are the entries of a followed
// folder that is not there at all (a drive not mounted), which is reported.
// New entries take ctx.newEntry. With `dryRun` nothing is written. The
// caller must have opened the queue (ctx.state.header holds it).
SyncReport SyncQueue(QueueContext& ctx, const FollowRule& rule, bool dryRun,
                     const std::function<void(int)>& onProgress = {});

}  // namespace lumadex::queue
