// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/record_io.h"

#include <cerrno>

#include "common/text.h"
#include "queue/header_repair.h"
#include "queue/record_file.h"

namespace lumadex::queue {

namespace L = layout;

namespace {
// Slots are numbered from 1 to kMaxEntries; 0 and anything past the last slot are refused before
// any file is opened.
bool slotInRange(int slot) { return slot >= 1 && slot <= kMaxEntries; }
}  // namespace

std::optional<std::string> ReadSignature(const std::string& path, int* errnoOut) {
  int err = 0;
  // Each try reopens the file, so a try after a failed open or read starts afresh; there is no
  // pause between tries.
  for (int i = 0; i < kRecordTries; ++i) {
    auto file = RecordFile::open(path, RecordFile::Mode::Read, &err);
    if (!file) {
      // These causes end the tries at once; other open failures are tried again.
      if (err == ENOENT || err == EACCES || err == EISDIR) break;  // trying again changes nothing
      continue;
    }
    // Only three bytes are read, but under a lock over the whole header; a file shorter than three
    // bytes gives a shorter string.
    auto bytes = file->readRecord(0, 3, L::kHeaderSize);
    if (bytes) {
      if (errnoOut) *errnoOut = 0;
      return std::string(bytes->begin(), bytes->end());
    }
    err = file->error();
  }
  // When no cause was recorded, EIO is reported, so a failure never comes back with 0.
  if (errnoOut) *errnoOut = err ? err : EIO;
  return std::nullopt;
}

HeaderRead ReadHeaderChecked(const std::string& path) {
  HeaderRead result;
  for (int i = 0; i < kRecordTries; ++i) {
    int err = 0;
    auto file = RecordFile::open(path, RecordFile::Mode::Read, &err);
    if (file) {
      if (auto bytes = file->readRecord(0, L::kHeaderSize, L::kHeaderSize)) {
        // error is 0 even when DecodeHeader gives nothing, which tells the caller "read but not a
        // header" apart from "could not read".
        result.header = DecodeHeader(*bytes);
        result.error = 0;
        return result;
      }
      err = file->error();
    }
    result.error = err ? err : EIO;
    // A missing or forbidden file ends the tries; other causes are tried again up to kRecordTries.
    if (result.error == ENOENT || result.error == EACCES) break;
  }
  return result;
}

// One try only, and the cause of a failure is not reported.
std::optional<QueueHeader> ReadHeaderRecord(const std::string& path) {
  auto file = RecordFile::open(path, RecordFile::Mode::Read);
  if (!file) return std::nullopt;
  auto bytes = file->readRecord(0, L::kHeaderSize, L::kHeaderSize);
  if (!bytes) return std::nullopt;
  return DecodeHeader(*bytes);
}

std::optional<QueueEntry> ReadEntryRecord(const std::string& path, int slot) {
  if (!slotInRange(slot)) return std::nullopt;
  auto file = RecordFile::open(path, RecordFile::Mode::Read);
  if (!file) return std::nullopt;
  // The lock covers exactly this entry's record, so readers of other slots are not held up.
  auto bytes = file->readRecord(L::slotOffset(static_cast<size_t>(slot)), L::kEntryRecordSize, L::kEntryRecordSize);
  if (!bytes) return std::nullopt;
  return DecodeEntry(*bytes);
}

bool ReadHeader(QueueState& state, const std::string& path, QueueHeader& out) {
  // When the guard on state.fileBusy is not acquired, the file is not touched and false comes
  // back.
  BusyGuard busy(state.fileBusy);
  if (!busy.acquired()) return false;
  auto h = ReadHeaderRecord(path);
  if (!h) return false;
  out = std::move(*h);
  return true;
}

bool ReadEntry(QueueState& state, const std::string& path, int slot) {
  BusyGuard busy(state.fileBusy);
  if (!busy.acquired()) return false;
  auto e = ReadEntryRecord(path, slot);
  if (!e) return false;
  // state.entry is replaced only after a successful read and decode.
  state.entry = std::move(*e);
  return true;
}

bool ReadEntryRetry(QueueState& state, const std::string& path, int slot) {
  for (int i = 0; i < kRecordTries; ++i)
    if (ReadEntry(state, path, slot)) return true;
  return false;
}

bool WriteEntryRecord(const std::string& path, int slot, const QueueEntry& entry) {
  if (!slotInRange(slot)) return false;
  // Write mode does not create the file, so an entry write to a missing file fails; the header
  // write opens with WriteCreate and can create it.
  auto file = RecordFile::open(path, RecordFile::Mode::Write);
  if (!file) return false;
  const auto bytes = EncodeEntry(entry);
  return file->writeRecord(L::slotOffset(static_cast<size_t>(slot)), bytes, L::kEntryRecordSize);
}

bool WriteHeaderRecord(const std::string& path, const QueueHeader& header) {
  auto file = RecordFile::open(path, RecordFile::Mode::WriteCreate);
  if (!file) return false;
  const auto bytes = EncodeHeader(header);
  return file->writeRecord(0, bytes, L::kHeaderSize);
}

bool WriteEntry(QueueState& state, const std::string& path, int slot) {
  BusyGuard busy(state.fileBusy);
  if (!busy.acquired()) return false;
  return WriteEntryRecord(path, slot, state.entry);
}

bool WriteHeader(QueueState& state, const std::string& path, const QueueHeader& header) {
  BusyGuard busy(state.fileBusy);
  if (!busy.acquired()) return false;
  return WriteHeaderRecord(path, header);
}

bool WriteHeaderRetry(QueueState& state, const std::string& path, const QueueHeader& header) {
  for (int i = 0; i < kRecordTries; ++i)
    if (WriteHeader(state, path, header)) return true;
  return false;
}

int AllocateSlot(QueueState& state, QueueHeader& header, int position, const std::string& path) {
  // Slot 0 means no free slot; the header changed by TakeFreeSlot is written back, with retries,
  // before the slot is handed out.
  const int slot = TakeFreeSlot(header, position);
  if (slot == 0) return 0;
  WriteHeaderRetry(state, path, header);
  return slot;
}

EditOutcome EditHeader(QueueState& state, const std::string& path, const HeaderEdit& edit, int* errnoOut) {
  BusyGuard busy(state.fileBusy);
  // A busy guard is reported as EBUSY and a failure, not as a refusal.
  if (!busy.acquired()) {
    if (errnoOut) *errnoOut = EBUSY;
    return EditOutcome::Failed;
  }
  int err = 0;
  for (int i = 0; i < kRecordTries; ++i) {
    auto file = RecordFile::open(path, RecordFile::Mode::Write, &err);
    if (!file) {
      // A missing, forbidden or read-only file ends the tries, since reopening would change
      // nothing.
      if (err == ENOENT || err == EACCES || err == EROFS) break;
      continue;
    }
    bool refused = false;
    std::optional<QueueHeader> written;
    // Decoding, repairs, the edit and encoding all run inside one exclusive lock, so another
    // process cannot slip a header write between the read and the write.
    const bool ok = file->updateRecord(0, L::kHeaderSize, L::kHeaderSize, [&](std::vector<std::uint8_t>& bytes) {
      auto h = DecodeHeader(bytes);
      if (!h || h->signature != "QU2") {
        refused = true;
        // A header that does not decode or is not "QU2" is refused with EILSEQ, which leads to
        // Failed.
        err = EILSEQ;
        return false;
      }
      // The same structural repairs as at open, so a header left odd by
      // another program never hands out a slot twice.
      RepairCount(*h);
      RemoveRepeatedSlots(*h);
      RebuildFreeStackIfInconsistent(*h);
      // Repairs made when this process opened the queue reach the file
      // with its first header write.
      ApplyPendingRepairs(*h, state.pendingRepairs);
      // edit also receives the open file, so it can write other records while the header lock is
      // held.
      if (!edit(*h, *file)) {
        refused = true;
        // A refusal by edit leaves err at 0, which maps to Refused rather than Failed.
        err = 0;
        return false;
      }
      bytes = EncodeHeader(*h);
      written = std::move(*h);
      return true;
    });
    if (ok) {
      // state.header and the pending repairs change only after the write succeeded, so repairs not
      // yet written stay pending for the next edit.
      state.header = std::move(*written);
      state.pendingRepairs.clear();
      if (errnoOut) *errnoOut = 0;
      return EditOutcome::Done;
    }
    if (refused) {
      if (errnoOut) *errnoOut = err;
      return err == 0 ? EditOutcome::Refused : EditOutcome::Failed;
    }
    err = file->error();
    // A write that failed may have left part of the header behind; that
    // is not retried blindly, it is reported.
    if (err != EAGAIN) break;
  }
  if (errnoOut) *errnoOut = err ? err : EIO;
  return EditOutcome::Failed;
}

bool EditEntry(const std::string& path, int slot, const std::function<bool(QueueEntry&)>& edit, int* errnoOut) {
  int ignored = 0;
  // err refers either to the caller's variable or to a local one, so later lines set it without
  // checking for null.
  int& err = errnoOut ? *errnoOut : ignored;
  err = 0;
  if (!slotInRange(slot)) return false;
  for (int i = 0; i < kRecordTries; ++i) {
    auto file = RecordFile::open(path, RecordFile::Mode::Write, &err);
    // A failed open is not retried here; its cause is already in err.
    if (!file) return false;
    bool refused = false;
    const bool ok = file->updateRecord(L::slotOffset(static_cast<size_t>(slot)), L::kEntryRecordSize,
                                       L::kEntryRecordSize, [&](std::vector<std::uint8_t>& bytes) {
                                         auto e = DecodeEntry(bytes);
                                         // An undecodable entry and a refusal by edit both end as
                                         // false with err left at 0.
                                         if (!e || !edit(*e)) {
                                           refused = true;
                                           return false;
                                         }
                                         bytes = EncodeEntry(*e);
                                         return true;
                                       });
    if (ok) return true;
    if (refused) return false;
    err = file->error();
    // Only a lock held past the patience (EAGAIN) earns another try.
    if (err != EAGAIN) return false;
  }
  return false;
}

HeaderRead ReadCurrentHeader(const QueueState& state, const std::string& path) {
  HeaderRead read = ReadHeaderChecked(path);
  if (!read.header) return read;
  // A file that is not "QU2" comes back with no header and error 0, which callers can tell apart
  // from a read failure.
  if (read.header->signature != "QU2") {
    read.header.reset();
    return read;
  }
  QueueHeader& h = *read.header;
  // The repairs change only this copy, and the file stays as it is; the position ceiling runs
  // after the count and slot repairs, so it works on their result.
  RepairPositionFloor(h);
  RepairCount(h);
  RemoveRepeatedSlots(h);
  RebuildFreeStackIfInconsistent(h);
  RepairPositionCeiling(h);
  // Repairs made at open are applied as well, so the copy matches what the next header write would
  // store.
  ApplyPendingRepairs(h, state.pendingRepairs);
  return read;
}

bool PatchHeaderPosition(const std::string& path, Int16 position) {
  auto file = RecordFile::open(path, RecordFile::Mode::Write);
  if (!file) return false;
  // Only the position changes; every other field is written back as decoded, under one exclusive
  // lock, and a header that is not "QU2" is left alone.
  return file->updateRecord(0, L::kHeaderSize, L::kHeaderSize, [&](std::vector<std::uint8_t>& bytes) {
    auto h = DecodeHeader(bytes);
    if (!h || h->signature != "QU2") return false;
    h->position = position;
    bytes = EncodeHeader(*h);
    return true;
  });
}

bool PatchEntryCache(const std::string& path, int slot, const std::string& expectedPath,
                     const EntryCacheFacts& facts) {
  if (!slotInRange(slot)) return false;
  auto file = RecordFile::open(path, RecordFile::Mode::Write);
  if (!file) return false;
  // Comparing trimmed paths under the lock means the facts are stored only if the slot still names
  // the same file, not a slot that another process has given to another image.
  const std::string wanted = trimBlanks(expectedPath);
  return file->updateRecord(L::slotOffset(static_cast<size_t>(slot)), L::kEntryRecordSize, L::kEntryRecordSize,
                            [&](std::vector<std::uint8_t>& bytes) {
                              auto e = DecodeEntry(bytes);
                              if (!e || trimBlanks(e->path) != wanted) return false;
                              // Only the cached facts change; the path, tiling and origin of the
                              // entry are kept.
                              e->fileTime = facts.fileTime;
                              e->colorDepth = facts.colorDepth;
                              e->width = facts.width;
                              e->height = facts.height;
                              e->infoValid = facts.infoValid;
                              e->thumbnail = facts.thumbnail;
                              bytes = EncodeEntry(*e);
                              return true;
                            });
}

}  // namespace lumadex::queue
