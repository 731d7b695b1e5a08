// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/lifecycle.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "common/text.h"
#include "queue/file_errors.h"
#include "queue/header_repair.h"
#include "queue/messages.h"
#include "queue/old_layout.h"
#include "queue/record_file.h"
#include "queue/record_io.h"

namespace lumadex::queue {

namespace {

PathParts split(const std::string& path) {
  PathParts parts;
  SplitPath(path, parts);
  return parts;
}

std::string folderOrHome(const std::string& stored, const Environment& env) {
  std::string t = trimBlanks(stored);
  return t.empty() ? env.windowsDirectory : t;
}

// A queue whose header was read and found wrong: the user is told once per run.
void reportDamage(QueueContext& ctx) {
  if (!ctx.state.corruptionReported) {
    ctx.dialogs.message(messages::kCorrupted);
    ctx.state.corruptionReported = true;
  }
}

// A file that could not be read is neither damaged nor empty: the open ends
// with the file error, and no header of another file stays in memory to be
// written into this one.
bool readFailed(QueueContext& ctx, const std::string& path, int err) {
  InitQueueHeader(ctx.state.header);
  const int number = err == EAGAIN ? kFileBusyError : FileErrorNumberFromErrno(err);
  ReportFileError(ctx.dialogs, number, path);
  return false;
}

}  // namespace

long long FileSizeOf(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(size);
}

std::string KeepDamagedCopy(const std::string& path) {
  if (FileSizeOf(path) <= 0) return {};
  const std::string copy = path + ".damaged-" + std::to_string(std::time(nullptr));
  std::error_code ec;
  // A copy of this second is already there when the same file was found
  // damaged twice in one second; that copy holds the same bytes.
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::skip_existing, ec);
  return ec ? std::string() : copy;
}

std::string QueueBaseName(const std::string& queuePath) { return split(queuePath).baseName; }

void ShowQueueLabel(QueueContext& ctx, const std::string& name, int n) {
  ctx.ui().showQueueLabel(QueueLabelText(name, n, ctx.state.header.count));
}

bool OpenCurrentQueue(QueueContext& ctx) {
  QueueState& st = ctx.state;
  if (st.fileBusy) return false;
  std::string path = ctx.env.queueFilePath;

  bool exists = FileExists(path) == -1;
  std::string signature;
  if (exists) {
    int err = 0;
    auto sig = ReadSignature(path, &err);
    if (!sig) return readFailed(ctx, path, err);
    signature = *sig;
  }
  if (exists && signature == "QUE") {
    // The conversion writes records of its own, so it runs before the open
    // raises FileBusy.
    auto converted = ConvertOldQueue(ctx, path);
    if (!converted) return false;
    ctx.env.queueFilePath = *converted;
    ctx.saveQueueName(*converted);
    path = *converted;
    signature = "QU2";
  }

  BusyGuard busy(st.fileBusy);
  if (!busy.acquired()) return false;

  // A missing file, an empty one or one that holds no queue gets an empty
  // queue's header; whatever was in it is kept beside it first.
  auto startEmpty = [&](bool damagedQueue) {
    const std::string copy = KeepDamagedCopy(path);
    // Whoever loses a file's contents is told where they went, every time.
    if (!copy.empty()) {
      ctx.dialogs.message(damagedQueue ? messages::corruptedKeptAt(copy) : messages::notAQueueKeptAt(path, copy));
      if (damagedQueue) st.corruptionReported = true;
    } else if (damagedQueue) {
      reportDamage(ctx);
    }
    InitQueueHeader(st.header);
    ShowQueueLabel(ctx, QueueBaseName(path), 0);
    if (WriteHeaderRecord(path, st.header)) return true;
    if (FileExists(path) == -1) return true;  // the header below is read from the file as it is
    ctx.dialogs.message(messages::missingQueue(path));
    return false;
  };
  if (!(exists && signature == "QU2") && !startEmpty(false)) return false;

  HeaderRead read = ReadHeaderChecked(path);
  if (read.error != 0) return readFailed(ctx, path, read.error);
  if (read.damaged()) {
    if (!startEmpty(true)) return false;
    read = ReadHeaderChecked(path);
    if (read.error != 0) return readFailed(ctx, path, read.error);
  }
  if (read.header) st.header = std::move(*read.header);
  else InitQueueHeader(st.header);

  QueueHeader& h = st.header;
  const QueueHeader asRead = h;
  RepairPositionFloor(h);
  st.relinkFolder = folderOrHome(h.relinkFolder, ctx.env);
  st.imageFolder = folderOrHome(h.imageFolder, ctx.env);
  ctx.ui().showGamma(isSet(h.gammaCorrect));
  RepairCount(h);
  // One slot listed at two positions is listed once.
  RemoveRepeatedSlots(h);
  RepairPositionCeiling(h);
  st.currentPosition = h.position;
  st.growShownFlags(h.count);
  RepairStartWithFirst(h);
  if (ctx.env.runMode == RunMode::Configure) {
    ctx.ui().showOrder(h.order == 1, h.order == 1 && isSet(h.startWithFirst));
    ShowQueueLabel(ctx, QueueBaseName(path), 0);
  }
  RepairResizeFields(h, ctx.env.screenWidthPx, ctx.env.screenHeightPx);
  // Two processes share the file; a header torn or damaged outside this
  // program gets its free stack rebuilt rather than handing out a slot twice.
  RebuildFreeStackIfInconsistent(h);
  // The repairs stay in memory and reach the file with the next header write.
  NoteRepairs(asRead, h, st.pendingRepairs);
  std::fill(st.shownFlags.begin(), st.shownFlags.end(), 0);
  return true;
}

std::optional<std::string> ChooseSaveName(QueueContext& ctx, const std::string& proposed) {
  if (!ctx.chooser) return std::nullopt;
  const PathParts p = split(proposed);
  auto chosen = ctx.chooser->choose(ChooserMode::SaveQueue, p.folder, p.fileName);
  if (!chosen || chosen->empty()) return std::nullopt;
  const PathParts c = split(*chosen);
  const std::string result = c.folder + c.baseName + ".qu2";
  if (FileExists(result) != -1) return result;
  if (ctx.dialogs.askYesNoCancel(messages::overwrite(result)) == platform::Answer::Yes) return result;
  return std::nullopt;
}

namespace {

std::optional<std::string> failConversion(QueueContext& ctx) {
  ctx.ui().setPointer(Pointer::Normal);
  ctx.dialogs.message(messages::kConversionFailed);
  return std::nullopt;
}

QueueHeader conversionHeader(const OldQueueHeader& old) {
  QueueHeader h;
  InitQueueHeader(h);
  h.position = old.position;
  h.relinkFolder = old.folder1;
  h.imageFolder = old.folder2;
  h.order = old.order;
  h.gammaCorrect = old.gammaFlag;
  h.preserved1 = old.preserved;
  h.preserved2 = 1;
  h.defaultSoundOff = 1;
  return h;
}

void fillFromOld(QueueEntry& e, const OldQueueEntry& old, const Environment& env) {
  e = QueueEntry{};
  e.path = old.path;
  e.fileTime = old.fileTime;
  e.tiled = old.tiled;
  e.colorDepth = old.colorDepth;
  e.originX = old.originX;
  e.originY = old.originY;
  e.width = old.width;
  e.height = old.height;
  e.infoValid = old.infoValid;
  e.thumbnail = old.thumbnail;
  e.resizeMethod = 2;
  e.resizeTarget = 0;
  e.fixedWidth = env.screenWidthPx;
  e.fixedHeight = env.screenHeightPx;
  e.soundChoice = 0;
  e.soundFile.assign(layout::entry::SoundFile.size, ' ');
  e.entryReserve.assign(layout::entry::EntryReserve.size, ' ');
}

}  // namespace

std::optional<std::string> ConvertOldQueue(QueueContext& ctx, const std::string& oldPath) {
  const PathParts oldParts = split(oldPath);
  if (ctx.dialogs.askYesNo(messages::oldFormat(oldParts.baseName)) != platform::Answer::Yes) return std::nullopt;
  const std::string proposed = split(ctx.env.queueFilePath).folder + oldParts.baseName + ".QU2";
  auto newPath = ChooseSaveName(ctx, proposed);
  if (!newPath) return std::nullopt;

  auto file = RecordFile::open(oldPath, RecordFile::Mode::Read);
  if (!file) return failConversion(ctx);
  auto headerBytes = file->readRecord(0, layout::old::kRecordSize, layout::old::kRecordSize);
  std::optional<OldQueueHeader> old = headerBytes ? DecodeOldHeader(*headerBytes) : std::nullopt;
  if (!old || old->count > static_cast<int>(layout::old::kMaxCount)) return failConversion(ctx);

  QueueHeader conv = conversionHeader(*old);
  QueueState& st = ctx.state;
  // The new file gets its header first, so even an empty old queue becomes a file.
  if (!WriteHeaderRetry(st, *newPath, conv)) return failConversion(ctx);
  int failures = 0;
  for (int p = 1; p <= static_cast<int>(old->recordIndex.size()); ++p) {
    const int index = old->recordIndex[static_cast<size_t>(p - 1)];
    auto bytes = file->readRecord(oldRecordOffset(index), layout::old::kRecordSize, layout::old::kRecordSize);
    std::optional<OldQueueEntry> oldEntry = bytes ? DecodeOldEntry(*bytes) : std::nullopt;
    if (index < 1 || !oldEntry) return failConversion(ctx);
    fillFromOld(st.entry, *oldEntry, ctx.env);
    // Count follows the entries written, so a file left half-converted still
    // keeps Count + FreeCount = 6000.
    conv.count = static_cast<Int16>(p);
    for (;;) {
      const int slot = AllocateSlot(st, conv, p, *newPath);
      if (slot == 0) return failConversion(ctx);
      if (WriteEntry(st, *newPath, slot)) break;
      ReturnSlot(conv, p);
      if (++failures >= kRecordTries) return failConversion(ctx);
    }
  }
  return newPath;
}

std::string DefaultQueuePath(const Environment& env) {
  const std::string& home = env.userDataDirectory.empty() ? env.installPath : env.userDataDirectory;
  return home + "/untitled.qu2";
}

namespace {

// Writes an empty queue's header as the first record of a new file.
// Returns 0, or the system's error when the file could not be made.
int createQueueFile(const std::string& path, const QueueHeader& h) {
  int err = 0;
  for (int i = 0; i < kRecordTries; ++i) {
    auto file = RecordFile::open(path, RecordFile::Mode::WriteCreate, &err);
    if (!file) {
      if (err != EAGAIN && err != EINTR) break;  // trying again changes nothing
      continue;
    }
    if (file->writeRecord(0, EncodeHeader(h), layout::kHeaderSize)) return 0;
    err = file->error();
  }
  return err ? err : EIO;
}

// The window's menus and label for the queue in memory.
void showQueueInMemory(QueueContext& ctx) {
  const QueueHeader& h = ctx.state.header;
  ctx.ui().showOrder(h.order == 1, h.order == 1 && isSet(h.startWithFirst));
  ctx.ui().showGamma(isSet(h.gammaCorrect));
  ShowQueueLabel(ctx, QueueBaseName(ctx.env.queueFilePath), 0);
}

}  // namespace

void StartNewQueue(QueueContext& ctx) {
  if (ctx.env.loading || ctx.state.fileBusy || !ctx.chooser) return;
  std::string name;
  PathParts parts;
  for (;;) {
    const PathParts current = split(ctx.env.queueFilePath);
    auto chosen = ctx.chooser->choose(ChooserMode::OpenQueue, current.folder, "");
    if (!chosen || chosen->empty()) {
      ctx.env.loading = false;
      return;
    }
    parts = split(*chosen);
    name = parts.folder + parts.baseName + ".QU2";
    if (FileExists(name) != -1) break;
    ctx.dialogs.message(messages::kQueueExists);
  }
  ctx.ui().setPointer(Pointer::Hourglass);
  // The file is made first: a queue that could not be made never becomes
  // current, and the one open before stays, in the label and in "QueueName".
  QueueHeader fresh = ctx.state.header;
  InitQueueHeader(fresh);
  if (const int err = createQueueFile(name, fresh); err != 0) {
    ctx.ui().setPointer(Pointer::Normal);
    const auto subject = err == ENOENT ? FileErrorSubject::Folder : FileErrorSubject::File;
    ReportFileError(ctx.dialogs, FileErrorNumberFromErrno(err, subject), name);
    ctx.env.loading = false;
    return;
  }
  ctx.env.queueFilePath = name;
  ctx.saveQueueName(name);
  ctx.ui().pointQueueFileList(parts.folder);
  ctx.state.header = fresh;
  ctx.state.pendingRepairs.clear();
  ctx.state.currentPosition = 0;
  ShowQueueLabel(ctx, parts.baseName, 0);
  ctx.ui().emptyQueueList();
  ctx.state.listFilled = false;
  ctx.ui().setPointer(Pointer::Normal);
  ctx.env.loading = false;
}

void ChangeQueue(QueueContext& ctx) {
  if (!ctx.chooser) return;
  const PathParts current = split(ctx.env.queueFilePath);
  auto chosen = ctx.chooser->choose(ChooserMode::OpenQueue, current.folder, "");
  if (!chosen || chosen->empty()) {
    ctx.env.loading = false;
    return;
  }
  std::string path = *chosen;
  const PathParts parts = split(path);
  const std::string ext = upperAscii(parts.extension);
  if (ext != ".QU2" && ext != ".QUE") return;
  if (FileExists(path) != -1) {
    ctx.dialogs.message(messages::kQueueMissing);
    return;
  }
  if (ReadSignature(path).value_or("") == "QUE") {
    auto converted = ConvertOldQueue(ctx, path);
    if (!converted) return;
    path = *converted;
  }
  if (path == ctx.env.queueFilePath) return;

  OpenQueueInstead(ctx, path, true);
}

bool OpenQueueInstead(QueueContext& ctx, const std::string& path, bool dropWallpaperBitmap) {
  QueueState& st = ctx.state;
  ctx.env.loading = true;
  ctx.ui().setPointer(Pointer::Hourglass);
  // A queue that cannot be opened (it has told why) leaves the one open
  // before current, as it was.
  const std::string previousPath = ctx.env.queueFilePath;
  const QueueHeader previousHeader = st.header;
  const auto previousRepairs = st.pendingRepairs;
  const Int16 previousPosition = st.currentPosition;
  ctx.env.queueFilePath = path;
  if (!OpenCurrentQueue(ctx)) {
    ctx.env.queueFilePath = previousPath;
    st.header = previousHeader;
    st.pendingRepairs = previousRepairs;
    st.currentPosition = previousPosition;
    showQueueInMemory(ctx);
    ctx.env.loading = false;
    ctx.ui().setPointer(Pointer::Normal);
    return false;
  }
  ctx.saveQueueName(ctx.env.queueFilePath);
  ctx.ui().pointQueueFileList(split(ctx.env.queueFilePath).folder);
  ctx.ui().showQueueWideProperties();
  ctx.ui().emptyQueueList();
  ctx.state.listFilled = false;
  ctx.ui().refillListIfShowing();
  ctx.ui().clearSelection();
  // The bitmap the saver left behind belongs to the queue that made it, but
  // the desktop may be showing it: then it stays.
  const std::string& bitmap = ctx.env.wallpaperBitmapPath;
  if (dropWallpaperBitmap && !bitmap.empty() && ctx.currentWallpaper) {
    std::error_code ec;
    const std::string shown = ctx.currentWallpaper();
    const bool inUse = shown == bitmap || std::filesystem::equivalent(shown, bitmap, ec);
    if (!inUse) std::filesystem::remove(bitmap, ec);
  }
  ctx.env.loading = false;
  ctx.ui().setPointer(Pointer::Normal);
  return true;
}

}  // namespace lumadex::queue
