// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/preparation.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <new>
#include <thread>

#include "common/regular_file.h"
#include "common/text.h"
#include "imaging/codec_modules.h"
#include "imaging/color_reduce.h"
#include "imaging/decode_by_content.h"
#include "imaging/decode_worker.h"
#include "imaging/display_colors.h"
#include "imaging/gamma.h"
#include "imaging/ico.h"
#include "imaging/jpeg.h"
#include "imaging/queue_fit.h"
#include "imaging/resample.h"
#include "imaging/row_handover.h"
#include "imaging/store.h"
#include "queue/file_errors.h"
#include "queue/paths.h"
#include "queue/record_io.h"

namespace lumadex::imaging {
namespace {

constexpr int kCallbackLines = 25;
constexpr int kThumbnailBytes = 4000;
// Larger files than this are not read into memory (no picture the limits
// allow needs more).
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;
// Files are read in pieces of this size, with events let through between
// them: a piece takes well under 100 ms even from a slow disk.
constexpr size_t kReadPiece = size_t{1} << 20;

DecodeProgress progressFor(PrepareContext& ctx) {
  DecodeProgress p;
  p.callbackLines = kCallbackLines;
  p.callback = [&ctx](int) {
    if (ctx.processEvents) ctx.processEvents();
    return !ctx.work.stopRequested;
  };
  return p;
}

void letEventsRun(PrepareContext& ctx) {
  if (ctx.processEvents) ctx.processEvents();
}

// A stop was seen: the saver is asked to close. No image work starts while
// the stop stays raised; a refused password lowers it and work goes on, so
// nothing here is left raised for good (the window's unload does that).
void stopSeen(PrepareContext& ctx) {
  if (ctx.work.saverWindowLoaded && ctx.unloadSaverWindow) ctx.unloadSaverWindow();
}

// Ordinary photographs, up to 24 megapixels, are decoded whatever the
// screen.
constexpr std::uint64_t kPhotoPixels = std::uint64_t{24} << 20;

}  // namespace

Limits DecodeLimits(const PrepareContext& ctx) {
  Limits l = ctx.limits;
  const std::uint64_t screen = static_cast<std::uint64_t>(std::max<int>(ctx.env.screenWidthPx, 1)) *
                               static_cast<std::uint64_t>(std::max<int>(ctx.env.screenHeightPx, 1)) *
                               Image::kBytesPerPixel;
  l.maxDecodeBytes = std::min(l.maxDecodeBytes, 4 * screen);
  l.alwaysDecodedPixels = std::max(l.alwaysDecodedPixels, kPhotoPixels);
  return l;
}

namespace {

// The formats whose pictures are commonly large report progress, so that
// the saver can end during a long decode.
bool withCallbacks(int format) {
  return format == kFormatGif || format == kFormatJpg || format == kFormatPng || format == kFormatWebp ||
         format == kFormatAvif || format == kFormatHeif || format == kFormatJxl;
}

// Decodes file bytes: a JPEG at a reduced scale when a target is given,
// anything else by its content.
DecodeResult decodeBytes(std::span<const std::uint8_t> bytes, const Limits& limits, const DecodeProgress& progress,
                         const std::function<std::optional<JpegTarget>(int, int)>& scaleFor) {
  std::span<const std::uint8_t> data = bytes;
  if (scaleFor && ProbeJpeg(data)) {
    InfoResult info = ReadJpegInfo(data, limits);
    if (!info) return info.error();
    if (auto target = scaleFor(info->width, info->height)) return DecodeJpegScaled(data, limits, *target, progress);
  }
  return DecodeByContent(data, limits, progress, IcoContentDecoders());
}

// The full picture's size: the file's header where the decode was scaled.
void setDecoded(Picbuf& buffer, Image picture, std::span<const std::uint8_t> bytes, const Limits& limits) {
  int w = picture.width, h = picture.height;
  InfoResult info = ReadInfoByContent(bytes, limits, IcoContentDecoders());
  if (info && (info->width != w || info->height != h)) {
    w = info->width;
    h = info->height;
  }
  buffer.set(std::move(picture), w, h);
}

// The size a decoded picture of decodedW x decodedH (from a file of fileW x
// fileH) is resampled to; nothing when it keeps its size.
using FitFor = std::function<std::optional<Size16>(int decodedW, int decodedH, int fileW, int fileH)>;

// What a JPEG decoded beside its fit made on the way.
struct OnTheWay {
  // The picture resampled to its fitted size as the rows came.
  std::optional<Image> fitted;
  // The thumbnail's pixels (before its JPEG is made), resampled from the
  // same rows, when it was asked for.
  std::optional<Image> thumbnail;
  // The rows passed through a ring: the decoded picture was never held
  // whole, and the fitted one stands in its place.
  bool streamed = false;
  int decodedWidth = 0, decodedHeight = 0, decodedDepth = 0;
};

// A JPEG decoded at a reduced scale on a second thread while this one
// resamples its rows to the fitted size as they come, so that both cores
// work. A picture stored upright is never held whole: its rows pass through
// a ring of a few rows, and the thumbnail, when `thumb` asks for one, is
// resampled from the same rows on a third thread. A picture to be turned is
// decoded whole as usual, and `fitted` left empty (as where it keeps its
// size; the caller then resamples as usual). Events run here once for every
// 25 decoded rows, as they would in the decode's own callbacks; a stop
// raised by them stops the decode at its next callback.
DecodeResult decodeBesideFit(PrepareContext& ctx, std::span<const std::uint8_t> bytes, JpegTarget target,
                             int fileW, int fileH, const FitFor& fitFor, std::optional<ThumbSize> thumb,
                             OnTheWay& made) {
  // The decoder calls back as often as it does on this thread; here each
  // callback runs the events, in order, and a stop raised by them stops the
  // decoder at its next callback.
  RowHandover rows;
  DecodeProgress stopCheck;
  stopCheck.callbackLines = kCallbackLines;
  // Without events to run (the tool), the readers are not woken for ticks.
  stopCheck.callback = [&rows, events = static_cast<bool>(ctx.processEvents)](int) {
    if (events) rows.tick();
    return !rows.stopAsked();
  };
  std::optional<DecodeResult> decoded;
  std::thread decoder([&] {
    decoded.emplace(DecodeJpegScaled(bytes, ctx.limits, target, stopCheck, rows));
    rows.end();
  });
  std::thread thumbnails;
  {
    // Whatever way this block is left, the decoder and the thumbnail's
    // reader are stopped and waited for before anything they use goes.
    struct Joined {
      std::thread& decoder;
      std::thread& thumbnails;
      RowHandover& rows;
      ~Joined() {
        rows.stop();
        if (thumbnails.joinable()) thumbnails.join();
        decoder.join();
      }
    } joined{decoder, thumbnails, rows};

    auto idle = [&ctx] {
      if (ctx.processEvents) ctx.processEvents();
      return !ctx.work.stopRequested;
    };
    std::optional<Size16> size;
    const auto start = rows.waitForStart(idle);
    if (start && start->orientation == 1) size = fitFor(start->width, start->height, fileW, fileH);
    // The thumbnail comes from the rows only where it changes their size.
    if (thumb && start && thumb->width == start->width && thumb->height == start->height) size.reset();
    if (!size) {
      rows.keepWhole();
    } else {
      int window = RowWindow(start->height, size->height);
      if (thumb) window = std::max(window, RowWindow(start->height, thumb->height));
      rows.passThroughRing(thumb ? 2 : 1, window);
      made.streamed = true;
      made.decodedWidth = start->width;
      made.decodedHeight = start->height;
      made.decodedDepth = start->colorDepth;
      if (thumb) {
        thumbnails = std::thread([&rows, &made, s = *start, t = *thumb] {
          try {
            Image out = ResizeRows([&rows](int y) { return rows.waitForRow(y, nullptr, 1); }, s.width, s.height,
                                   s.colorDepth, t.width, t.height);
            if (out.width > 0) made.thumbnail = std::move(out);
          } catch (const std::bad_alloc&) {
            rows.stop();
          }
          rows.readerDone(1);
        });
      }
      Image out = ResizeRows([&](int y) { return rows.waitForRow(y, idle, 0); }, start->width, start->height,
                             start->colorDepth, size->width, size->height);
      rows.readerDone(0);
      if (out.width > 0) made.fitted = std::move(out);
    }
    rows.waitForEnd(idle);
  }
  if (!decoded) return ImageError::kBrokenOff;
  // Streamed rows that did not all reach their readers (which only a stop
  // does) leave nothing to show.
  if (*decoded && made.streamed && (!made.fitted || (thumb && !made.thumbnail))) return ImageError::kBrokenOff;
  return std::move(*decoded);
}

// The decoder of a picture that a codec module decodes, with its module
// opened here: the module and its libraries are loaded by this thread,
// before a decode of theirs can be left running on another. Null for the
// program's own formats.
const ContentDecoder* moduleDecoderFor(std::span<const std::uint8_t> bytes) {
  const ContentDecoder* d = FindContentDecoder(bytes, IcoContentDecoders());
  if (!d) return nullptr;
  std::optional<CodecModuleId> module = CodecModuleOfFormat(d->name);
  if (!module) return nullptr;
  LoadCodecModule(*module);
  return d;
}

// A codec module's decode, on a thread of its own while this one runs the
// events: most of those decoders work in one call that reports nothing
// until the picture is done. A stop raised by the events returns at once;
// the decode then ends on its own, holding the file's bytes itself.
DecodeResult decodeOffEvents(PrepareContext& ctx, const FileRead& file, const ContentDecoder& decoder) {
  auto decode = [storage = file.storage, bytes = file.bytes, limits = DecodeLimits(ctx),
                 run = decoder.decode](const DecodeProgress& progress) { return run(bytes, limits, progress); };
  return DecodeOnWorker(std::move(decode), [&ctx] {
    if (ctx.processEvents) ctx.processEvents();
    return !ctx.work.stopRequested;
  }, kCallbackLines);
}

LoadOutcome loadFile(PrepareContext& ctx, Picbuf& buffer, const std::string& path, int format,
                     const std::function<std::optional<JpegTarget>(int, int)>& scaleFor,
                     const FitFor& fitFor = {}, OnTheWay* made = nullptr, bool thumbnailToo = false) {
  ImageWorkFlags& w = ctx.work;
  if (buffer.contents() != 0 || w.callbackDepth > 0 || w.preparationAborted) return {};
  if (w.stopRequested) {
    stopSeen(ctx);
    return {};
  }
  // Input during a long read is seen: a stop breaks the read off. Events
  // run meanwhile, so the read counts as a callback under way.
  ++w.callbackDepth;
  FileRead file = ReadImageFileBytes(path, [&ctx] {
    if (ctx.processEvents) ctx.processEvents();
    return !ctx.work.stopRequested;
  });
  --w.callbackDepth;
  if (w.stopRequested) {
    stopSeen(ctx);
    return {false, file.error};
  }
  if (file.error != 0) return {false, file.error};
  // Off the events only where there are events to run.
  const ContentDecoder* offEvents = ctx.processEvents ? moduleDecoderFor(file.bytes) : nullptr;
  const bool callbacks = withCallbacks(format) || offEvents;
  DecodeProgress progress = callbacks ? progressFor(ctx) : DecodeProgress{};
  if (callbacks) {
    ctx.env.loading = true;
    ++w.callbackDepth;
  }
  w.repaintHeld = false;
  DecodeResult r = [&]() -> DecodeResult {
    if (fitFor && made && scaleFor && ctx.decodeBesideFit && ProbeJpeg(file.bytes)) {
      InfoResult info = ReadJpegInfo(file.bytes, ctx.limits);
      if (!info) return info.error();
      if (auto target = scaleFor(info->width, info->height)) {
        std::optional<ThumbSize> thumb;
        if (thumbnailToo) thumb = ThumbnailSize(info->width, info->height);
        return decodeBesideFit(ctx, file.bytes, *target, info->width, info->height, fitFor, thumb, *made);
      }
    }
    if (offEvents) return decodeOffEvents(ctx, file, *offEvents);
    return decodeBytes(file.bytes, DecodeLimits(ctx), progress, scaleFor);
  }();
  w.repaintHeld = true;
  if (callbacks) --w.callbackDepth;
  if (callbacks && w.stopRequested) {
    stopSeen(ctx);
    return {false, r ? 0 : r.errorNumber()};
  }
  if (!r) {
    ctx.env.loading = false;
    return {false, r.errorNumber()};
  }
  if (made && made->streamed) {
    // The fitted picture stands for the decoded one, which was never whole.
    setDecoded(buffer, std::move(*made->fitted), file.bytes, ctx.limits);
    made->fitted.reset();
  } else {
    setDecoded(buffer, std::move(r).value(), file.bytes, ctx.limits);
  }
  if (callbacks) ctx.env.loading = false;
  return {true, 0};
}

}  // namespace

FileRead ReadImageFileBytes(const std::string& path) { return ReadImageFileBytes(path, {}); }

FileRead ReadImageFileBytes(const std::string& path, const std::function<bool()>& keepGoing) {
  FileRead out;
  RegularFile file = RegularFile::open(path);
  if (!file.isOpen()) {
    // A FIFO, a socket or a device is no picture: the missing-file message.
    out.error = file.notRegular() ? 53 : queue::FileErrorNumberFromErrno(file.error());
    return out;
  }
  if (file.size() > kMaxFileBytes) {
    out.error = ErrorNumber(ImageError::kNoMemory);
    return out;
  }
  // Fresh memory for a big file costs a page fault per 4 KB; in huge pages
  // a photo of several megabytes takes a handful.
  const size_t size = static_cast<size_t>(file.size());
  constexpr size_t kHuge = size_t{2} << 20;
  const size_t capacity = size >= kHuge / 2 ? (size + kHuge - 1) / kHuge * kHuge : std::max<size_t>(size, 1);
  void* raw = capacity >= kHuge ? std::aligned_alloc(kHuge, capacity) : std::malloc(capacity);
  if (!raw) {
    out.error = 7;
    return out;
  }
  if (capacity >= kHuge) ::madvise(raw, capacity, MADV_HUGEPAGE);
  out.storage.reset(static_cast<std::uint8_t*>(raw), [](std::uint8_t* p) { std::free(p); });
  size_t got = 0;
  while (got < size) {
    // A bounded piece at a time, so that the caller sees input while a
    // large file comes off a slow disk.
    if (got > 0 && keepGoing && !keepGoing()) {
      out.error = ErrorNumber(ImageError::kBrokenOff);
      break;
    }
    ssize_t n = file.read(out.storage.get() + got, std::min(size - got, kReadPiece));
    if (n < 0) {
      out.error = queue::FileErrorNumberFromErrno(file.error());
      break;
    }
    if (n == 0) break;  // the file shrank meanwhile: decode what is there
    got += static_cast<size_t>(n);
  }
  out.bytes = std::span<const std::uint8_t>(out.storage.get(), got);
  return out;
}

std::optional<double> FileDateOf(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::tm local{};
  time_t t = st.st_mtim.tv_sec;
  if (!::localtime_r(&t, &local)) return std::nullopt;
  // Local time, whole seconds, as the date values in queue files always were.
  return queue::oleDateFromUnix(static_cast<double>(t) + static_cast<double>(local.tm_gmtoff));
}

LoadOutcome LoadImageFile(PrepareContext& ctx, Picbuf& buffer, const std::string& path, int format) {
  return loadFile(ctx, buffer, path, format, {});
}

int LoadImageDirect(PrepareContext& ctx, Picbuf& buffer, const std::string& path, int) {
  if (ctx.work.callbackDepth > 0 || ctx.work.stopRequested) return 0;
  FileRead file = ReadImageFileBytes(path);
  if (file.error != 0) return file.error;
  DecodeResult r = decodeBytes(file.bytes, DecodeLimits(ctx), {}, {});
  if (!r) return r.errorNumber();
  setDecoded(buffer, std::move(r).value(), file.bytes, ctx.limits);
  return 0;
}

int LoadImageForThumbnail(PrepareContext& ctx, Picbuf& buffer, const std::string& path) {
  if (ctx.work.callbackDepth > 0 || ctx.work.stopRequested) return 0;
  FileRead file = ReadImageFileBytes(path);
  if (file.error != 0) return file.error;
  auto scaleFor = [](int w, int h) -> std::optional<JpegTarget> {
    ThumbSize t = ThumbnailSize(w, h);
    return JpegTarget{t.width, t.height};
  };
  DecodeResult r = decodeBytes(file.bytes, DecodeLimits(ctx), {}, scaleFor);
  if (!r) return r.errorNumber();
  setDecoded(buffer, std::move(r).value(), file.bytes, ctx.limits);
  return 0;
}

void LoadIconImage(PrepareContext& ctx, Picbuf& buffer, const std::string& path) {
  buffer.clear();
  FileRead file = ReadImageFileBytes(path);
  if (file.error != 0) return;
  DecodeResult r = DecodeIco(file.bytes, ctx.limits);
  if (!r) return;
  Image icon = std::move(r).value();
  if (icon.colorDepth > 8 && icon.colorDepth < 24) icon = IncreaseColors(icon, 24);
  if (icon.colorDepth > 4) {
    // Icons always end with at most 16 colours: the standard ones first.
    Result<Image> reduced = ReduceColors(icon, 16, ReduceOptions{false, true});
    if (!reduced && IsBrokenOff(reduced.error())) reduced = ReduceColors(icon, 16, ReduceOptions{true, true});
    if (reduced) icon = std::move(reduced).value();
  }
  buffer.set(std::move(icon));
}

ThumbSize ThumbnailSize(int width, int height) {
  if (width <= 0 || height <= 0) return {0, 0};
  double ratio = static_cast<double>(width) / static_cast<double>(height);
  if (ratio > 1.33) return {152, std::max(1, height * 152 / width)};
  return {std::max(1, width * 114 / height), 114};
}

bool MakeThumbnail(PrepareContext& ctx, Picbuf& source, Picbuf& scratch) {
  if (source.contents() != 1) return false;
  try {
    ThumbSize size = ThumbnailSize(source.fileWidth(), source.fileHeight());
    Image thumb = size.width > 0 ? Resize(source.picture(), size.width, size.height) : Image{};
    return StoreThumbnail(ctx, std::move(thumb), source.colorDepth(), source.fileWidth(), source.fileHeight(),
                          scratch);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool StoreThumbnail(PrepareContext& ctx, Image thumb, int colorDepth, int fileWidth, int fileHeight,
                    Picbuf& scratch) {
  queue::BusyGuard busy(ctx.queue.fileBusy);
  if (!busy.acquired()) return false;
  queue::QueueEntry& e = ctx.queue.entry;
  try {
    e.colorDepth = narrow16(colorDepth);
    if (thumb.width <= 0) return false;
    thumb.colorDepth = colorDepth;
    scratch.set(std::move(thumb));
    // Quality falls in steps of 5 from 95 until the JPEG fits its field;
    // the last one stands even if it is still too long.
    std::vector<std::uint8_t> jpeg;
    int q = 95;
    do {
      Result<FileBytes> stored = StoreJpeg(scratch.picture(), q);
      if (!stored) return false;
      jpeg = std::move(stored).value();
      q -= 5;
    } while (jpeg.size() > static_cast<size_t>(kThumbnailBytes) && q > 4);
    std::optional<double> date = FileDateOf(trimBlanks(e.path));
    if (!date) return false;
    e.width = narrow16(fileWidth);
    e.height = narrow16(fileHeight);
    e.infoValid = kTrue16;
    e.thumbnail.fill(' ');
    std::copy_n(jpeg.begin(), std::min(jpeg.size(), e.thumbnail.size()), e.thumbnail.begin());
    e.fileTime = queue::FileTime::fromDate(*date);
    ctx.work.entryChanged = true;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool LoadThumbnail(PrepareContext& ctx, Picbuf& buffer) {
  queue::BusyGuard busy(ctx.queue.fileBusy);
  if (!busy.acquired()) return false;
  const auto& t = ctx.queue.entry.thumbnail;
  DecodeResult r = DecodeJpeg(std::span<const std::uint8_t>(t.data(), t.size()), ctx.limits);
  if (!r) return false;
  buffer.set(std::move(r).value());
  return true;
}

void ResizeBuffer(Picbuf& p, Picbuf& s, int width, int height, bool stretch) {
  if (p.contents() != 1 || width <= 0 || height <= 0) return;
  if (p.xresolution() == width && p.yresolution() == height) return;
  Size16 size = ProportionalSize(p.xresolution(), p.yresolution(), narrow16(width), narrow16(height), stretch);
  if (size.width <= 0 || size.height <= 0) return;
  const int depth = p.colorDepth();
  Image resized = Resize(p.picture(), size.width, size.height);
  // Resampling blends colours: a picture of few colours becomes direct colour.
  resized.colorDepth = depth > 8 ? depth : 24;
  if (depth <= 8) resized.palette.clear();
  s.set(std::move(resized));
  int fw = p.fileWidth(), fh = p.fileHeight();
  p.clear();
  p.set(std::move(s.picture()), fw, fh);
  s.clear();
}

bool PrepareNextImage(PrepareContext& ctx, int slot) {
  ImageWorkFlags& w = ctx.work;
  queue::QueueState& q = ctx.queue;
  queue::QueueEntry& e = q.entry;
  const std::string& queuePath = ctx.env.queueFilePath;

  if (w.callbackDepth > 0 || w.preparing || w.positionDialogOpen || q.fileBusy || ctx.env.loading) return false;
  w.preparing = true;
  // A preparation that gives up leaves no picture behind: a full working
  // buffer would hold off every later change.
  auto clearAndFail = [&] {
    ctx.env.loading = false;
    ctx.working.clear();
    ctx.scratch.clear();
    w.preparing = false;
    return false;
  };
  // The end of every way that writes the position back.
  auto finish = [&](bool result) {
    q.header.position = q.currentPosition;
    queue::PatchHeaderPosition(queuePath, q.header.position);
    w.preparing = false;
    return result;
  };
  auto trappedFail = [&] {
    ctx.working.clear();
    ctx.scratch.clear();
    w.callbackDepth = 0;
    q.fileBusy = false;
    ctx.env.loading = false;
    return finish(false);
  };

  bool read = false;
  for (int i = 0; i < queue::kRecordTries && !read; ++i) read = queue::ReadEntry(q, queuePath, slot);
  if (!read) {
    w.preparing = false;
    return false;
  }
  const std::string path = trimBlanks(e.path);
  std::optional<double> date = FileDateOf(path);
  if (!date) {
    w.preparing = false;  // the file went away after it was chosen
    return false;
  }
  if (!(e.fileTime.isDate() && e.fileTime.date == *date)) e.fileTime = queue::FileTime::none();
  queue::SplitPath(path, q.pathParts);
  std::string extension = q.pathParts.extension;
  const int format = queue::ImageTypeOf(extension);
  const bool saver = ctx.env.runMode == RunMode::Saver;
  const bool cacheValid = e.fileTime.isDate() && isSet(e.infoValid);
  const FitDefaults defaults = FitDefaultsOf(q.header);
  // The screen a saver picture is fitted to: its own monitor when one is given.
  const Int16 fitScreenW = saver && ctx.fitWidth > 0 ? ctx.fitWidth : ctx.env.screenWidthPx;
  const Int16 fitScreenH = saver && ctx.fitHeight > 0 ? ctx.fitHeight : ctx.env.screenHeightPx;

  // What the decode made on the way: the fitted picture, the thumbnail.
  OnTheWay made;
  try {
    if (!cacheValid || saver) {
      // Decode the file. A JPEG whose fitted size is at most half its own is
      // decoded at a reduced scale: the same result for a fraction of the work.
      auto scaleFor = [&](int fileW, int fileH) -> std::optional<JpegTarget> {
        ThumbSize thumb = ThumbnailSize(fileW, fileH);
        if (!saver) return JpegTarget{thumb.width, thumb.height};
        FitEntry fe = FitEntryOf(e);
        fe.width = narrow16(fileW);
        fe.height = narrow16(fileH);
        FitResult fit = ComputeFitSize(fe, defaults, fitScreenW, fitScreenH);
        if (!fit.resize || fit.width <= 0 || fit.height <= 0) return std::nullopt;
        return JpegTarget{std::max<int>(fit.width, cacheValid ? 1 : thumb.width),
                          std::max<int>(fit.height, cacheValid ? 1 : thumb.height)};
      };
      // The fitted size, known as soon as the decoded size is: the fit
      // below, from the file's size where the cached one is made anew.
      auto fitFor = [&](int decodedW, int decodedH, int fileW, int fileH) -> std::optional<Size16> {
        FitEntry fe = FitEntryOf(e);
        if (!cacheValid) {
          fe.width = narrow16(fileW);
          fe.height = narrow16(fileH);
        }
        FitResult fit = ComputeFitSize(fe, defaults, fitScreenW, fitScreenH);
        if (!fit.resize) return std::nullopt;
        Size16 box = WithinPixelBudget(fit.width, fit.height, ctx.limits.maxPixels);
        if (box.width <= 0 || box.height <= 0 || (box.width == decodedW && box.height == decodedH))
          return std::nullopt;
        Size16 size = ProportionalSize(decodedW, decodedH, box.width, box.height, fit.stretch != 0);
        if (size.width <= 0 || size.height <= 0 || (size.width == decodedW && size.height == decodedH))
          return std::nullopt;
        return size;
      };
      if (format == kFormatIco) {
        LoadIconImage(ctx, ctx.working, path);
      } else {
        LoadOutcome o =
            loadFile(ctx, ctx.working, path, format, scaleFor, saver ? fitFor : FitFor{}, &made, !cacheValid);
        if (!o.loaded && o.error != 0 && !IsBrokenOff(o.error)) return trappedFail();
        if (w.stopRequested || w.preparationAborted || !o.loaded) return clearAndFail();
      }
      if (w.stopRequested || w.preparationAborted) return clearAndFail();
      if (!cacheValid) {
        if (made.thumbnail) {
          StoreThumbnail(ctx, std::move(*made.thumbnail), made.decodedDepth, ctx.working.fileWidth(),
                         ctx.working.fileHeight(), ctx.scratch);
          made.thumbnail.reset();
        } else {
          MakeThumbnail(ctx, ctx.working, ctx.scratch);
        }
        if (w.stopRequested || w.preparationAborted) return clearAndFail();
        e.width = narrow16(ctx.working.fileWidth());
        e.height = narrow16(ctx.working.fileHeight());
        ctx.scratch.clear();
        letEventsRun(ctx);
      }
    }

    // The small previews show the thumbnail, never the full file.
    if (!saver) {
      Picbuf thumb;
      if (LoadThumbnail(ctx, thumb)) {
        ctx.working.clear();
        ctx.working.set(std::move(thumb.picture()));
      }
    }

    FitResult fit = ComputeFitSize(FitEntryOf(e), defaults, fitScreenW, fitScreenH);
    if (!(saver && !fit.resize)) {
      int fitW = fit.resize ? fit.width : e.width;
      int fitH = fit.resize ? fit.height : e.height;
      if (!saver && ctx.env.screenWidthPx > 0 && ctx.env.screenHeightPx > 0) {
        // Scale the target to the preview window, ratios in single precision.
        fitW = static_cast<int>(roundHalfEven(static_cast<float>(ctx.previewWidth) *
                                              singleRatio(fitW, ctx.env.screenWidthPx)));
        fitH = static_cast<int>(roundHalfEven(static_cast<float>(ctx.previewHeight) *
                                              singleRatio(fitH, ctx.env.screenHeightPx)));
      }
      Size16 box = WithinPixelBudget(fitW, fitH, ctx.limits.maxPixels);
      // The picture fitted on the way has the size the resample here gives
      // the decoded one (the same fit made it); resampled again otherwise.
      const bool fittedOnTheWay =
          made.streamed && ctx.working.contents() == 1 && box.width > 0 && box.height > 0 &&
          ProportionalSize(made.decodedWidth, made.decodedHeight, box.width, box.height, fit.stretch != 0) ==
              Size16{narrow16(ctx.working.xresolution()), narrow16(ctx.working.yresolution())};
      if (!fittedOnTheWay) ResizeBuffer(ctx.working, ctx.scratch, box.width, box.height, fit.stretch != 0);
      if (w.stopRequested || w.preparationAborted) return clearAndFail();
      ctx.scratch.clear();
    }
    letEventsRun(ctx);

    if (auto arg = QueueGammaArgument(q.header.gammaCorrect, ctx.settings.gammaCorrection);
        arg && ctx.working.contents() == 1) {
      ApplyGamma(ctx.working.picture(), *arg);
    }
    if (w.stopRequested || w.preparationAborted) return clearAndFail();  // the session is ending
    letEventsRun(ctx);
  } catch (const std::bad_alloc&) {
    return trappedFail();
  }

  if (ctx.working.contents() != 1 || w.preparationAborted) return clearAndFail();

  if (w.entryChanged) {
    // Only the cached facts are written, and only while the slot still names
    // this file, so that an edit made meanwhile in another window stays.
    queue::EntryCacheFacts facts{e.fileTime, e.colorDepth, e.width, e.height, e.infoValid, e.thumbnail};
    for (int i = 0; i < queue::kRecordTries; ++i)
      if (queue::PatchEntryCache(queuePath, slot, path, facts)) break;
    w.entryChanged = false;
  }

  if (NeedsDisplayReduction(ctx.env.screenColorDepth, ctx.working.colorDepth())) {
    ++w.callbackDepth;
    w.reducingColors = true;
    DisplayReduction reduced =
        ReduceToDisplayColors(ctx.working.picture(), ctx.env.screenColorDepth, saver ? progressFor(ctx) : DecodeProgress{});
    w.reducingColors = false;
    --w.callbackDepth;
    ctx.working.picture() = std::move(reduced.picture);
    if (w.preparationAborted || w.stopRequested || ctx.working.contents() != 1) return clearAndFail();
  }
  return finish(true);
}

void PrepareThumbnailCell(ThumbnailCellContext& cell, int position) {
  PrepareContext& ctx = cell.prep;
  queue::QueueState& q = ctx.queue;
  queue::QueueEntry& e = q.entry;
  Picbuf& buffer = ctx.working;
  auto blank = [&] { buffer.init(ctx.env.screenColorDepth, 74, 74, Rgb{0, 0, 0}); };

  if (q.fileBusy) position = 0;
  std::string path;
  if (position > 0) {
    int slot = queue::SlotOf(q.header, position);
    bool read = false;
    for (int i = 0; i < queue::kRecordTries && !read; ++i) read = queue::ReadEntry(q, ctx.env.queueFilePath, slot);
    if (!read) {
      position = 0;
    } else {
      path = trimBlanks(e.path);
      queue::SplitPath(path, q.pathParts);
      // The thumbnail is remade when it is missing or older than the file.
      std::optional<double> date = FileDateOf(path);
      if (queue::FileExists(path) == -1 && date && !(e.fileTime.isDate() && e.fileTime.date == *date && isSet(e.infoValid))) {
        std::string extension = q.pathParts.extension;
        int format = queue::ImageTypeOf(extension);
        if (format == 0) {
          cell.dialogs.message(q.pathParts.fullPath + kNotRecognizedSuffix);
          return;
        }
        buffer.clear();
        int error = 0;
        if (format == kFormatIco) LoadIconImage(ctx, buffer, path);
        else error = LoadImageForThumbnail(ctx, buffer, path);
        if (error != 0 || buffer.contents() != 1) {
          queue::ReportFileError(cell.dialogs, error != 0 ? error : ErrorNumber(ImageError::kCorrupt), path);
          blank();
          return;
        }
        if (MakeThumbnail(ctx, buffer, ctx.scratch)) {
          // Only the cached facts go back, under the entry's lock, so that an
          // edit of the same entry made meanwhile by another window or
          // process is never reverted.
          const queue::EntryCacheFacts facts{e.fileTime, e.colorDepth, e.width, e.height, e.infoValid, e.thumbnail};
          for (int i = 0; i < queue::kRecordTries; ++i)
            if (queue::PatchEntryCache(ctx.env.queueFilePath, slot, path, facts)) break;
          ctx.work.entryChanged = false;
        }
        ctx.scratch.clear();
      }
    }
  }
  if (position <= 0 || queue::FileExists(path) != -1) {
    blank();
    return;
  }
  if (!LoadThumbnail(ctx, buffer)) {
    blank();
    return;
  }
  if (cell.palette && NeedsDisplayReduction(ctx.env.screenColorDepth, buffer.colorDepth())) {
    Result<Image> converted = ConvertToPalette(buffer.picture(), *cell.palette);
    if (converted) buffer.picture() = std::move(converted).value();
  }
  ResizeBuffer(buffer, ctx.scratch, 74, 74, false);
}

}  // namespace lumadex::imaging
