// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Record access to a queue file. Each call opens the file, does one locked
// transfer and closes it, so the companion program can use the file in
// between. Every call returns false at once while FileBusy is raised, and
// raises it for its own transfer.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "queue/records.h"
#include "queue/state.h"

namespace lumadex::queue {

inline constexpr int kRecordTries = 11;

// The first three bytes of a file (fewer when it is shorter); nothing when
// it cannot be read, with the cause in errnoOut (EAGAIN: another process
// held the header past the patience). Tried up to 11 times.
std::optional<std::string> ReadSignature(const std::string& path, int* errnoOut = nullptr);

// A header read that tells "could not read" from "read, and wrong".
struct HeaderRead {
  std::optional<QueueHeader> header;  // set when the bytes were read and decode
  int error = 0;                      // non-zero: the read itself failed (errno)
  bool damaged() const { return !header && error == 0; }
};
// Reads the header record, up to 11 times while the read fails.
HeaderRead ReadHeaderChecked(const std::string& path);

// Reads the header record; nothing when the file cannot be read, is shorter
// than a header, or another process holds the record too long. Ignores FileBusy.
std::optional<QueueHeader> ReadHeaderRecord(const std::string& path);
// Reads the entry of a slot; nothing on any failure. Ignores FileBusy.
std::optional<QueueEntry> ReadEntryRecord(const std::string& path, int slot);

// Writes a header or an entry without looking at FileBusy; for callers that
// hold the flag themselves (opening, a list walk). False on any failure.
bool WriteHeaderRecord(const std::string& path, const QueueHeader& header);
bool WriteEntryRecord(const std::string& path, int slot, const QueueEntry& entry);

// Reads the header into `out`.
bool ReadHeader(QueueState& state, const std::string& path, QueueHeader& out);
// Reads the entry of the slot into the current entry.
bool ReadEntry(QueueState& state, const std::string& path, int slot);
// ReadEntry up to 11 times, for the image code that counts a read as failed
// only after that many tries.
bool ReadEntryRetry(QueueState& state, const std::string& path, int slot);
// Writes the current entry into the slot of the named file.
bool WriteEntry(QueueState& state, const std::string& path, int slot);
// Writes the header as record 1 of the named file, creating the file.
bool WriteHeader(QueueState& state, const std::string& path, const QueueHeader& header);
// WriteHeader up to 11 times in a row, stopping at the first success.
bool WriteHeaderRetry(QueueState& state, const std::string& path, const QueueHeader& header);
// Takes the free slot on top of the header's stack for the position and
// writes the header. Returns the slot, or 0 when no slot could be taken.
int AllocateSlot(QueueState& state, QueueHeader& header, int position, const std::string& path);

class RecordFile;

// The steps of one change to the header. `h` is the header as the file holds
// it now, read under the header's exclusive lock; the step may also write
// entries through `file` while the lock is held. Returning false leaves the
// file as it was.
using HeaderEdit = std::function<bool(QueueHeader& h, RecordFile& file)>;
enum class EditOutcome { Done, Refused, Failed };
// Every change to a queue's header goes through here, so that two editors of
// one file never lose each other's changes: the header is re-read, changed
// and written under one exclusive lock (waiting up to 11 times the lock
// patience for another process). The file must hold a "QU2" header. On Done
// the state's header becomes the one written; on Failed, errnoOut tells why.
// Returns Failed at once while FileBusy is raised.
EditOutcome EditHeader(QueueState& state, const std::string& path, const HeaderEdit& edit,
                       int* errnoOut = nullptr);
// Under the entry's exclusive lock, re-reads the slot, lets `edit` change it
// and writes it back. False when the transfer fails or edit refuses.
// False when the transfer fails or edit refuses; errnoOut (when given) is
// then the cause, 0 for a refusal.
bool EditEntry(const std::string& path, int slot, const std::function<bool(QueueEntry&)>& edit,
               int* errnoOut = nullptr);

// The header as the file holds it now, with the repairs every header write
// makes (Count, repeated slots, the free stack, Position) and the repairs
// this process made at open and has not written yet: what the next header
// write would start from. A file that holds no "QU2" header reads as damaged.
HeaderRead ReadCurrentHeader(const QueueState& state, const std::string& path);

// For a process that shares the queue but does not own its structure: under
// one exclusive lock, re-reads the header and changes only Position. False
// when the file holds no readable "QU2" header or the transfer fails.
bool PatchHeaderPosition(const std::string& path, Int16 position);

// The facts that image preparation caches in an entry.
struct EntryCacheFacts {
  FileTime fileTime;
  Int16 colorDepth = 0;
  Int16 width = 0;
  Int16 height = 0;
  Flag16 infoValid = 0;
  Thumbnail thumbnail{};
};
// Under one exclusive lock, re-reads the slot and changes only the cached
// facts, and only while the slot still names `expectedPath` (both trimmed).
// False when the slot names another file or the transfer fails.
bool PatchEntryCache(const std::string& path, int slot, const std::string& expectedPath,
                     const EntryCacheFacts& facts);

}  // namespace lumadex::queue
