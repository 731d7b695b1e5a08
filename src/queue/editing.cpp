// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/editing.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/text.h"
#include "queue/file_errors.h"
#include "queue/lifecycle.h"
#include "queue/messages.h"
#include "queue/record_file.h"
#include "queue/record_io.h"
#include "queue/trash.h"
#include "queue/windows_paths.h"
#include "queue/windows_relink.h"

namespace lumadex::queue {

namespace {

// SplitPath fills a PathParts passed by reference; this wrapper returns one by value.
PathParts split(const std::string& path) {
  PathParts parts;
  SplitPath(path, parts);
  return parts;
}

// AddImage encodes st.entry, so this has to run before the header edit that writes the record.
void fillNewEntry(QueueContext& ctx, const std::string& path) { ctx.state.entry = MakeNewEntry(ctx, path); }

// Done is also returned when the user declines to name the queue; Abandoned is returned on an
// empty or cancelled answer; Failed is returned when the copy fails for a reason other than the
// name.
enum class Naming { Done, Abandoned, Failed };

// Copies the queue to a name the user gives; the old file stays as it was.
Naming nameUntitledQueue(QueueContext& ctx) {
  // The pointer goes back to Hourglass on success, the pointer AddChosenFiles shows while it adds.
  ctx.ui().setPointer(Pointer::Normal);
  if (ctx.dialogs.askYesNo(messages::kNameUntitled) != platform::Answer::Yes) return Naming::Done;
  const std::string folder = split(ctx.env.queueFilePath).folder;
  for (;;) {
    auto answer = ctx.dialogs.input(messages::kNamePrompt, messages::kNameTitle, "");
    if (!answer || answer->empty()) return Naming::Abandoned;
    const std::string newPath = folder + *answer + ".qu2";
    // FileExists gives -1 for a file that is there, the same test AddImage uses, so an existing
    // name is refused and asked for again.
    if (FileExists(newPath) == -1) {
      ctx.dialogs.message(messages::nameTaken(*answer));
      continue;
    }
    // A name with a folder separator would land somewhere else.
    std::error_code ec;
    // copy_options::none makes copy_file fail, not overwrite, if a file of that name has appeared
    // since the check.
    if (answer->find('/') == std::string::npos)
      std::filesystem::copy_file(ctx.env.queueFilePath, newPath, std::filesystem::copy_options::none, ec);
    else
      ec = std::make_error_code(std::errc::invalid_argument);
    if (ec) {
      const int e = ec.value();
      // These are errors a bad name can cause, so the user is asked again; anything else, such as
      // a permission error or a full disk, ends the naming.
      if (e == EINVAL || e == ENAMETOOLONG || e == EILSEQ || e == ENOENT) {
        ctx.dialogs.message(messages::nameInvalid(*answer));
        continue;
      }
      return Naming::Failed;
    }
    // The copy is taken after the first entry was written, so the new file already holds it; from
    // here on the queue path and the "QueueName" setting point at the copy.
    ShowQueueLabel(ctx, *answer, 0);
    ctx.ui().pointQueueFileList(folder);
    ctx.env.queueFilePath = newPath;
    ctx.saveQueueName(newPath);
    // pathParts again describes the image just added.
    SplitPath(trimBlanks(ctx.state.entry.path), ctx.state.pathParts);
    ctx.ui().setPointer(Pointer::Hourglass);
    return Naming::Done;
  }
}

bool isUntitled(const std::string& path) {
  // The comparison is case-insensitive and looks only at the last 12 characters, so
  // "/tmp/untitled.qu2" and "/tmp/MyUntitled.qu2" both count.
  return path.size() >= 12 && upperAscii(path.substr(path.size() - 12)) == "UNTITLED.QU2";
}

}  // namespace

// Size, colour depth and infoValid are 0, so the picture's facts are unknown until read; the fixed
// size starts as the screen's size; the text fields are spaces to their layout widths.
QueueEntry MakeNewEntry(const QueueContext& ctx, const std::string& path) {
  QueueEntry e;
  e.path = path;
  e.tiled = toFlag16(ctx.newEntry.tiled);
  e.fileTime = FileTime::none();
  e.originX = ctx.newEntry.originX;
  e.originY = ctx.newEntry.originY;
  e.width = e.height = e.colorDepth = 0;
  e.infoValid = 0;
  e.resizeMethod = 3;
  e.resizeTarget = 0;
  e.fixedWidth = ctx.env.screenWidthPx;
  e.fixedHeight = ctx.env.screenHeightPx;
  e.soundChoice = 0;
  e.soundFile.assign(layout::entry::SoundFile.size, ' ');
  e.entryReserve.assign(layout::entry::EntryReserve.size, ' ');
  e.thumbnail.fill(' ');
  return e;
}

// The pointer is reset before the message so the dialog is not shown under a busy pointer.
void ShowQueueFull(QueueContext& ctx) {
  ctx.ui().setPointer(Pointer::Normal);
  ctx.dialogs.message(messages::kQueueFull);
}

// Adds st.pathParts.fullPath, so callers set pathParts first. kNotAdded comes back for a full
// queue, a missing file, an over-long path or an abandoned naming; kAddFailed comes back when the
// file could not be written or the copy failed.
int AddImage(QueueContext& ctx) {
  QueueState& st = ctx.state;
  const std::string path = st.pathParts.fullPath;
  // This checks the count this editor last saw; append checks again under the lock, since another
  // editor may have filled the queue meanwhile.
  if (st.header.count >= kMaxEntries) {
    ShowQueueFull(ctx);
    return kNotAdded;
  }
  if (FileExists(path) != -1) return kNotAdded;
  // kPathWidth is the fixed width of the path field in a record.
  if (path.size() > layout::kPathWidth) {
    ctx.dialogs.message(messages::pathTooLong(path));
    return kNotAdded;
  }
  // Every return after this point clears the Loading flag again.
  ctx.env.loading = true;
  fillNewEntry(ctx, path);

  // The entry goes into a free slot and the header takes it, all under the
  // header's lock, so another editor adding at the same time gets the next
  // position and another slot.
  bool full = false;
  int position = 0;
  int err = 0;
  auto append = [&](QueueHeader& h, RecordFile& file) {
    if (h.count >= kMaxEntries) {
      full = true;
      return false;
    }
    // The count grows before a slot is taken, so the new position is the new count: a count of 5
    // becomes 6 and slot-taking is asked for position 6; slot 0 means none was free.
    h.count = static_cast<Int16>(h.count + 1);
    const int slot = TakeFreeSlot(h, h.count);
    if (slot == 0) return false;
    const auto bytes = EncodeEntry(st.entry);
    if (!file.writeRecord(layout::slotOffset(static_cast<size_t>(slot)), bytes, layout::kEntryRecordSize))
      return false;
    // The position is recorded only after the record is on disk.
    position = h.count;
    return true;
  };
  const EditOutcome outcome = EditHeader(st, ctx.env.queueFilePath, append, &err);
  if (outcome != EditOutcome::Done) {
    ctx.env.loading = false;
    if (full) {
      ShowQueueFull(ctx);
      return kNotAdded;
    }
    ctx.ui().setPointer(Pointer::Normal);
    // The queue file's own error says what is wrong with it (no write
    // permission, no such file, a full disk); the plain message is left
    // for failures without a cause.
    if (err != 0 && err != EBUSY)
      ReportFileError(ctx.dialogs, FileErrorNumberFromErrno(err), ctx.env.queueFilePath);
    else
      ctx.dialogs.message(messages::kNotAdded);
    return kAddFailed;
  }
  // The flags are grown to the header count so the new position has a flag, which starts at 0.
  st.growShownFlags(st.header.count);
  st.shownFlags[static_cast<size_t>(position)] = 0;
  // Until the list has been filled there is nothing to append to; FillQueueList will read the
  // entry later.
  if (st.listFilled) ctx.ui().appendListItem(position, SlotOf(st.header, position), trimBlanks(st.entry.path), 4);
  // Naming is offered only when this entry is the queue's first, at position 1, and the queue file
  // is an untitled one.
  if (position == 1 && isUntitled(ctx.env.queueFilePath)) {
    const Naming n = nameUntitledQueue(ctx);
    if (n != Naming::Done) {
      ctx.env.loading = false;
      return n == Naming::Abandoned ? kNotAdded : kAddFailed;
    }
  }
  ctx.env.loading = false;
  return kAdded;
}

// result is one full path, optionally followed by tab-separated names in the same folder:
// "/pics/a.jpg\tb.png" gives folder "/pics/" and the list "a.jpg\tb.png\t".
void AddChosenFiles(QueueContext& ctx, const std::string& result) {
  QueueState& st = ctx.state;
  ctx.env.loading = true;
  ctx.ui().setPointer(Pointer::Hourglass);
  std::string list = result;
  // A lone path gets a tab so that substr(tab) below is valid; "/pics/a.jpg" becomes the list
  // "a.jpg\t\t", whose empty second name is skipped.
  if (list.find('\t') == std::string::npos) list += '\t';
  const size_t tab = list.find('\t');
  const PathParts first = split(list.substr(0, tab));
  std::string folder = first.folder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  list = first.fileName + list.substr(tab) + '\t';
  st.imageFolder = folder;
  // The folder is stored in the header whether or not any file is added; the outcome of this edit
  // is not checked.
  EditHeader(st, ctx.env.queueFilePath, [&](QueueHeader& h, RecordFile&) {
    h.imageFolder = folder;
    return true;
  });
  // The loop stops when only the trailing tab is left.
  while (list.size() > 1) {
    const size_t t = list.find('\t');
    if (t == std::string::npos) break;
    const std::string name = list.substr(0, t);
    list.erase(0, t + 1);
    if (name.empty()) continue;
    SplitPath(folder + name, st.pathParts);
    // Checking before each file shows the full-queue message once and skips the remaining names.
    if (st.header.count >= kMaxEntries) {
      ShowQueueFull(ctx);
      break;
    }
    std::string ext = st.pathParts.extension;
    // Names whose extension ImageTypeOf gives 0 for are skipped without a message.
    if (ImageTypeOf(ext) != 0) {
      AddImage(ctx);
      ShowQueueLabel(ctx, QueueBaseName(ctx.env.queueFilePath), st.header.count);
    }
  }
  ctx.env.loading = false;
  ctx.ui().setPointer(Pointer::Normal);
}

bool AddBrowsedImage(QueueContext& ctx, const std::string& path) {
  QueueState& st = ctx.state;
  // A tab separates names in chooser lists, so a path holding one is refused.
  if (path.empty() || path.find('\t') != std::string::npos) return false;
  SplitPath(path, st.pathParts);
  std::string folder = st.pathParts.folder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  st.imageFolder = folder;
  if (st.header.count >= kMaxEntries) {
    ShowQueueFull(ctx);
    return false;
  }
  if (AddImage(ctx) != kAdded) return false;
  ShowQueueLabel(ctx, QueueBaseName(ctx.env.queueFilePath), st.header.count);
  // Unlike AddChosenFiles, the folder reaches the header only after the image was added.
  EditHeader(st, ctx.env.queueFilePath, [&](QueueHeader& h, RecordFile&) {
    h.imageFolder = folder;
    return true;
  });
  return true;
}

// Positions run from 1 to count, capped at kMaxEntries; if position 3 holds slot 7, slot 7 gives
// 3; a slot absent from the order gives 0.
int PositionOfSlot(const QueueHeader& h, int slot) {
  for (int p = 1; p <= h.count && p <= kMaxEntries; ++p)
    if (SlotOf(h, p) == slot) return p;
  return 0;
}

DeleteResult DeleteSlot(QueueContext& ctx, int slot, const std::string& expectedPath, DeleteChoice choice) {
  QueueState& st = ctx.state;
  DeleteResult result;
  if (choice == DeleteChoice::Cancel || slot < 1 || slot > kMaxEntries) return result;
  // The entry is found by its slot in the header as the file holds it now,
  // under the header's lock: another editor may have moved or removed it
  // since this one last looked, and an entry that is gone, or whose slot now
  // holds another file, is never removed in its place.
  int at = 0;
  std::string entryPath;
  const EditOutcome outcome = EditHeader(
      st, ctx.env.queueFilePath,
      [&](QueueHeader& h, RecordFile& file) {
        at = PositionOfSlot(h, slot);
        if (at == 0) return false;
        auto bytes = file.readRecord(layout::slotOffset(static_cast<size_t>(slot)), layout::kEntryRecordSize,
                                     layout::kEntryRecordSize);
        auto now = bytes ? DecodeEntry(*bytes) : std::nullopt;
        if (now) entryPath = trimBlanks(now->path);
        // An empty expectedPath skips the check; DeleteEntry passes one when it could not read the
        // entry.
        if (!expectedPath.empty() && (!now || entryPath != expectedPath)) return false;
        return ReleasePosition(h, at);
      },
      &result.error);
  if (outcome != EditOutcome::Done) {
    // Refused, the lambda declining because the entry moved or changed, is not a file error, so
    // the error number is zeroed and callers can tell the two apart.
    if (outcome == EditOutcome::Refused) result.error = 0;
    return result;
  }
  result.removed = true;
  result.position = at;
  // The position removed is the one found under the lock, which may differ from the one the caller
  // saw.
  ctx.ui().removeListItem(at, slot);
  // The file goes only once the queue no longer names it, and to the trash,
  // so that a mistaken answer can be undone.
  if (choice == DeleteChoice::QueueAndDisk && !entryPath.empty() && FileExists(entryPath) == -1 &&
      MoveToTrash(entryPath) != 0)
    ctx.dialogs.message(messages::cannotDelete(entryPath));
  ShowQueueLabel(ctx, QueueBaseName(ctx.env.queueFilePath), 0);
  return result;
}

bool DeleteEntry(QueueContext& ctx, int p, DeleteChoice choice) {
  QueueState& st = ctx.state;
  if (p <= 0 || p > st.header.count || choice == DeleteChoice::Cancel) return false;
  const int slot = SlotOf(st.header, p);
  const std::string entryPath =
      ReadEntry(st, ctx.env.queueFilePath, slot) ? trimBlanks(st.entry.path) : std::string();
  return DeleteSlot(ctx, slot, entryPath, choice).removed;
}

// Returns how many entries were changed. Entries that cannot be read, that changed meanwhile, or
// whose new path is too long are skipped; too-long paths are counted and reported once at the end.
int RelinkEntries(QueueContext& ctx, const std::vector<int>& positions, const std::string& newFolder) {
  QueueState& st = ctx.state;
  int relinked = 0, tooLong = 0;
  for (int p : positions) {
    if (p < 1 || p > st.header.count) continue;
    const int slot = SlotOf(st.header, p);
    if (!ReadEntry(st, ctx.env.queueFilePath, slot)) continue;
    // The name after the last separator, as it stands: a name without an
    // extension must not gain a dot on the way. A path brought over from
    // Windows separates with backslashes.
    const std::string old = trimBlanks(st.entry.path);
    const size_t last = IsWindowsPath(old) ? old.find_last_of("\\/") : old.rfind('/');
    // "C:\Pics\a.jpg" with newFolder "/home/p/" gives "/home/p/a.jpg"; a path without any
    // separator gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string newPath = newFolder + old.substr(last + 1);
    if (newPath.size() > layout::kPathWidth) {
      ++tooLong;
      continue;
    }
    // Only the path changes, under the entry's lock, so facts the saver
    // caches in the entry meanwhile are kept.
    const bool changed = EditEntry(ctx.env.queueFilePath, slot, [&](QueueEntry& e) {
      // An entry another editor has relinked or replaced since it was read is left alone.
      if (trimBlanks(e.path) != old) return false;
      e.path = newPath;
      st.entry = e;
      return true;
    });
    if (changed) ++relinked;
  }
  if (tooLong > 0) ctx.dialogs.message(messages::relinkTooLong(tooLong));
  return relinked;
}

void RelinkSelected(QueueContext& ctx, const std::vector<int>& positions) {
  if (!ctx.chooser) return;
  // A queue brought over from Windows is relinked as a whole, folder for
  // folder, when the user accepts.
  std::optional<std::string> windowsFolder = WindowsFolderToMap(ctx);
  if (windowsFolder &&
      ctx.dialogs.askYesNo(messages::proposeWindowsMapping(*windowsFolder)) != platform::Answer::Yes)
    windowsFolder.reset();
  auto chosen = ctx.chooser->choose(ChooserMode::SelectRelinkFolder, ctx.state.relinkFolder, "");
  // Cancel also clears the Loading flag.
  if (!chosen || chosen->empty()) {
    ctx.env.loading = false;
    return;
  }
  ctx.env.loading = true;
  if (windowsFolder) {
    const WindowsRelinkCount done = RelinkWindowsFolder(ctx, *windowsFolder, split(*chosen).folder);
    ctx.dialogs.message(messages::windowsMappingDone(done));
  } else {
    RelinkEntries(ctx, positions, split(*chosen).folder);
  }
  ctx.env.loading = false;
  ctx.ui().clearSelection();
  ctx.ui().rebuildList();
}

bool ExchangeOrder(QueueContext& ctx, int a, int b) {
  const QueueHeader& mine = ctx.state.header;
  if (a < 1 || b < 1 || a > mine.count || b > mine.count) return false;
  // Slots are taken from this editor's header and their positions found again in the locked
  // header, so the same two pictures are swapped even if another editor reordered the queue.
  const int slotA = SlotOf(mine, a), slotB = SlotOf(mine, b);
  return EditHeader(ctx.state, ctx.env.queueFilePath, [&](QueueHeader& h, RecordFile&) {
           const int atA = PositionOfSlot(h, slotA), atB = PositionOfSlot(h, slotB);
           return atA != 0 && atB != 0 && ExchangePositions(h, atA, atB);
         }) == EditOutcome::Done;
}

bool MoveOrder(QueueContext& ctx, int from, int to) {
  const QueueHeader& mine = ctx.state.header;
  if (from < 1 || from > mine.count || to < 1 || to > mine.count) return false;
  const int slot = SlotOf(mine, from);
  return EditHeader(ctx.state, ctx.env.queueFilePath, [&](QueueHeader& h, RecordFile&) {
           const int at = PositionOfSlot(h, slot);
           // `to` is checked against the locked header, which may be shorter than this editor's
           // header.
           return at != 0 && to <= h.count && MovePosition(h, at, to);
         }) == EditOutcome::Done;
}

// Fills the list once and returns the last position read. listFilled is set even after a failure,
// and the guard keeps a second fill from starting while events are processed.
int FillQueueList(QueueContext& ctx, const ListEntryFn& onEntry) {
  QueueState& st = ctx.state;
  if (st.listFilled) return 0;
  BusyGuard filling(st.listFilling);
  if (!filling.acquired()) return 0;
  ctx.ui().setPointer(Pointer::ArrowAndHourglass);
  const std::string path = ctx.env.queueFilePath;
  const std::string name = QueueBaseName(path);
  int walked = 0;
  bool failed = false;
  if (auto file = RecordFile::open(path, RecordFile::Mode::Read)) {
    for (int i = 1; i <= st.header.count && i <= kMaxEntries; ++i) {
      const int slot = SlotOf(st.header, i);
      // A slot outside 1..kMaxEntries means the order in the header is damaged, so reading stops
      // there.
      if (slot < 1 || slot > kMaxEntries) {
        failed = true;
        break;
      }
      auto bytes = file->readRecord(layout::slotOffset(static_cast<size_t>(slot)), layout::kEntryRecordSize,
                                    layout::kEntryRecordSize);
      auto entry = bytes ? DecodeEntry(*bytes) : std::nullopt;
      if (!entry) {
        failed = true;
        break;
      }
      st.entry = std::move(*entry);
      if (onEntry) onEntry(i, slot, st.entry);
      walked = i;
      // Every 200 entries the label is updated and events are processed, so a queue of 1000
      // entries updates at 200, 400 and so on up to 1000.
      if (i % 200 == 0) {
        ShowQueueLabel(ctx, name, i);
        ctx.ui().processEvents();
        ctx.ui().processEvents();
      }
    }
  } else {
    failed = true;
  }
  if (failed) {
    // A queue file that is not there gets the missing-queue message; one that exists but could not
    // be read gets the corruption message.
    if (FileExists(path) != -1) ctx.dialogs.message(messages::missingQueue(path));
    else ctx.dialogs.message(messages::kCorrupted);
  }
  ShowQueueLabel(ctx, name, 0);
  ctx.ui().setPointer(Pointer::Normal);
  st.listFilled = true;
  return walked;
}

}  // namespace lumadex::queue
