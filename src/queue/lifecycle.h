// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The current queue: opening it (creating, replacing or converting the file
// as needed), converting old files, choosing a name to save under, and the
// window's two commands that start a new queue or change to another one.
#pragma once

#include <optional>
#include <string>

#include "queue/context.h"

namespace lumadex::queue {

// Opens env.queueFilePath as the current queue: creates an empty queue when
// the file is missing or holds no queue, converts an old one (asking
// first), reads and repairs the header. A file whose bytes were read and
// found wrong is kept beside it ("NAME.damaged-<time>") before its header
// is written afresh; a file that cannot be read (held by another process
// past the patience, an I/O error, no permission) is left alone and the
// open fails with the file error. False also when FileBusy is raised, the
// conversion is declined or fails, or the file does not exist afterwards.
bool OpenCurrentQueue(QueueContext& ctx);

// The error number of a queue file that another process holds.
inline constexpr int kFileBusyError = 55;

// The size of a file in bytes; -1 when it cannot be told.
long long FileSizeOf(const std::string& path);
// Copies a file to "NAME.damaged-<time>" beside it. Returns the copy's
// path; empty when there was nothing to keep (no file, an empty one) or the
// copy failed.
std::string KeepDamagedCopy(const std::string& path);

// Converts an old "QUE" file into a new file the user names. Returns the new
// file's path, or nothing when the user declines or the conversion fails.
std::optional<std::string> ConvertOldQueue(QueueContext& ctx, const std::string& oldPath);

// Asks for a name to save a queue under, proposing `proposed`; the extension
// becomes ".qu2" and an existing file is overwritten only on Yes.
std::optional<std::string> ChooseSaveName(QueueContext& ctx, const std::string& proposed);

// The command "Start new Queue File".
void StartNewQueue(QueueContext& ctx);
// The command "Change Queue File".
void ChangeQueue(QueueContext& ctx);
// Makes the queue file `path` current: opens it, stores "QueueName", and
// empties and refills the window's list; the saver's wallpaper bitmap goes
// when asked and the desktop is not showing it. When the file cannot be
// opened (the open has said why), the queue open before stays current and
// false comes back.
bool OpenQueueInstead(QueueContext& ctx, const std::string& path, bool dropWallpaperBitmap);
// The untitled queue of the user's data folder, the queue of last resort.
std::string DefaultQueuePath(const Environment& env);

// Base name of the current queue file, for the queue label.
std::string QueueBaseName(const std::string& queuePath);
// Shows the queue label for the current queue with n items listed so far.
void ShowQueueLabel(QueueContext& ctx, const std::string& name, int n);

}  // namespace lumadex::queue
