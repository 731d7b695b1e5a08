// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/image_command.h"

#include <fcntl.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "imaging/codec_modules.h"
#include "imaging/decode_by_content.h"
#include "imaging/ico.h"
#include "imaging/picture_size.h"
#include "imaging/preparation.h"
#include "imaging/store.h"
#include "platform/dialogs.h"
#include "queue/context.h"
#include "queue/editing.h"
#include "queue/file_errors.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"
#include "queue/record_io.h"
#include "tool/json_text.h"

namespace lumadex::tool {
namespace {

using imaging::Image;

const char* kUsage =
    "usage: lumadex-tool image [--json] COMMAND ...\n"
    "  info FILE                   type, size and colour depth of the picture\n"
    "  info --modules              the codec modules: each one's file and whether it loads\n"
    "                              (exit status 1 when one does not)\n"
    "  decode FILE OUT.png         the first picture, full size, upright (.ppm and .bmp too)\n"
    "  prepare FILE OUT.png --screen WxH [--depth N] [--method 0|1|2|3] [--target 0|1]\n"
    "          [--fixed WxH] [--tiled] [--origin X,Y] [--gamma G]\n"
    "                              what the saver would paint, before tiling and centring\n"
    "  thumbnail FILE OUT.jpg      the queue's thumbnail of the picture\n";

// Both numbers must fit in 16 bits, since they end up in narrow16 fields; e.g. "1920x1080" gives
// (1920, 1080), and "1920x" or "1920x1080p" give nullopt.
std::optional<std::pair<int, int>> parsePair(const std::string& v, char sep) {
  size_t at = v.find(sep);
  if (at == std::string::npos) return std::nullopt;
  char* end = nullptr;
  long a = std::strtol(v.c_str(), &end, 10);
  // The first number must end exactly at the separator.
  if (end != v.c_str() + at) return std::nullopt;
  const char* second = v.c_str() + at + 1;
  long b = std::strtol(second, &end, 10);
  if (end == second || *end != '\0') return std::nullopt;
  if (a < -32768 || a > 32767 || b < -32768 || b > 32767) return std::nullopt;
  return std::make_pair(static_cast<int>(a), static_cast<int>(b));
}

std::optional<int> parseInt(const std::string& v, int lo, int hi) {
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  // Requires that the whole string is used and the value lies in [lo, hi]; the empty check comes
  // first because strtol reads nothing from "".
  if (v.empty() || *end != '\0' || n < lo || n > hi) return std::nullopt;
  return static_cast<int>(n);
}

// A binary PPM, written as it goes, a megabyte of rows at a time: the
// file the benchmarks compare with other tools' output, so it costs no
// second copy of the picture.
// One row of B, G, R, X pixels as R, G, B bytes.
void rowToRgb(const std::uint8_t* px, int width, char* out) {
  // Reads four bytes per pixel and writes three, in reverse order.
  for (int x = 0; x < width; ++x, px += Image::kBytesPerPixel) {
    *out++ = static_cast<char>(px[2]);
    *out++ = static_cast<char>(px[1]);
    *out++ = static_cast<char>(px[0]);
  }
}

#if defined(__x86_64__)
// The same with byte shuffles, sixteen pixels at a time.
__attribute__((target("ssse3"))) void rowToRgbShuffled(const std::uint8_t* px, int width, char* out) {
  // The shuffle mask takes bytes 2,1,0 of each of the four pixels; -1 zeroes the last four output
  // bytes, which the next store overwrites.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int x = 0;
  // Each store writes 16 bytes of which 12 are kept: it goes only where
  // the row has 16 bytes left, and the last pixels go the plain way.
  for (; x + 6 <= width; x += 4, px += 16, out += 12)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px)), order));
  // The pixels left over go the plain way, e.g. with width 10 the loop covers pixels 0 to 7 and
  // this call does the last 2.
  rowToRgb(px, width - x, out);
}
#endif

// All of `size` bytes at `offset`.
bool writeAllAt(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes is treated as a failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// A binary PPM. A large picture is converted and written in two halves at
// once, each at its place in the file.
bool writePpm(const Image& img, const std::string& path) {
  const std::string header = "P6\n" + std::to_string(img.width) + ' ' + std::to_string(img.height) + "\n255\n";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(img.width) * 3;
  // Picks the shuffled conversion when the CPU supports SSSE3 at run time.
  void (*toRgb)(const std::uint8_t*, int, char*) = rowToRgb;
#if defined(__x86_64__)
  if (__builtin_cpu_supports("ssse3")) toRgb = rowToRgbShuffled;
#endif
  auto writeRows = [&](int y0, int y1) {
    // About one megabyte of rows per write, but at least one row; e.g. width 1920 gives 5760 bytes
    // a row and 182 rows at a time.
    const int rowsAtOnce = static_cast<int>(std::max<std::size_t>(1, (std::size_t{1} << 20) / std::max<std::size_t>(rowBytes, 1)));
    // The buffer holds no more rows than the range has, and at least one row, so it is never
    // zero-sized.
    std::vector<char> chunk(rowBytes * static_cast<std::size_t>(std::min(rowsAtOnce, std::max(y1 - y0, 1))));
    for (int y = y0; y < y1; y += rowsAtOnce) {
      const int rows = std::min(rowsAtOnce, y1 - y);
      for (int r = 0; r < rows; ++r) toRgb(img.row(y + r), img.width, chunk.data() + rowBytes * static_cast<std::size_t>(r));
      if (!writeAllAt(fd, chunk.data(), rowBytes * static_cast<std::size_t>(rows),
                      static_cast<off_t>(header.size() + rowBytes * static_cast<std::size_t>(y))))
        return false;
    }
    return true;
  };
  bool ok = writeAllAt(fd, header.data(), header.size(), 0);
  // The work is split at two megabytes of pixel data; e.g. 1920x1080 gives 6,220,800 bytes, so a
  // second thread writes rows 540 to 1079 while this one writes rows 0 to 539.
  const bool split = rowBytes * static_cast<std::size_t>(img.height) >= (std::size_t{2} << 20);
  const int half = split ? img.height / 2 : img.height;
  bool lowerOk = true;
  std::thread lower;
  if (split) lower = std::thread([&] { lowerOk = writeRows(half, img.height); });
  // Errors from the header and from both halves are combined, and the descriptor is closed only
  // after the thread has joined.
  ok = writeRows(0, half) && ok;
  if (lower.joinable()) lower.join();
  return ::close(fd) == 0 && ok && lowerOk;
}

bool writeBytes(const std::vector<std::uint8_t>& bytes, const std::string& path) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

// Writes a picture in the format its name asks for (.ppm, .bmp, .jpg or
// .jpeg); PNG for any other name.
bool writePicture(const Image& img, const std::string& path) {
  std::string suffix = std::filesystem::path(path).extension().string();
  // The extension is lower-cased, so OUT.PPM and out.ppm both give a PPM.
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (suffix == ".ppm") return writePpm(img, path);
  imaging::Result<imaging::FileBytes> bytes = suffix == ".bmp"                      ? imaging::StoreBmp(img)
                                              : suffix == ".jpg" || suffix == ".jpeg" ? imaging::StoreJpeg(img, 90)
                                                                                    : imaging::StorePng(img);
  return bytes && writeBytes(bytes.value(), path);
}

int fail(std::ostream& err, int number, const std::string& path) {
  // Every failure goes through the queue's file-error text, with the number added, and gives exit
  // status 1.
  err << "lumadex-tool image: " << queue::FileErrorMessage(number, TextField(path)) << " (error " << number << ")\n";
  return 1;
}

struct PrepareOptions {
  int screenW = 0, screenH = 0, depth = 24;
  // With no options, the picture is prepared with method 3 and target 0, not tiled, at origin 0,0,
  // with no fixed size.
  int method = 3, target = 0, fixedW = 0, fixedH = 0, originX = 0, originY = 0;
  bool tiled = false;
  std::optional<float> gamma;
};

// Runs the saver's own preparation on a one-entry queue in a scratch folder.
struct Preparation {
  // Empty when mkdtemp failed; add then refuses, so nothing is written outside the scratch folder.
  std::string dir;
  Environment env;
  queue::QueueState state;
  imaging::ImageWorkFlags work;
  settings::SettingsValues settings;
  imaging::Picbuf working, scratch;
  platform::ScriptedDialogs dialogs;

  explicit Preparation(const PrepareOptions& o) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumadex-image-XXXXXX").string();
    // mkdtemp replaces the X's in tmpl in place, so tmpl then names the new folder.
    dir = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    env.screenWidthPx = narrow16(o.screenW);
    env.screenHeightPx = narrow16(o.screenH);
    env.screenColorDepth = narrow16(o.depth);
    // The queue file and the folder used as the Windows folder both lie in the scratch folder,
    // which the destructor removes with all its contents.
    env.windowsDirectory = dir;
    env.runMode = RunMode::Saver;
    env.queueFilePath = dir + "/prepare.qu2";
    // Without --gamma, the value is 1, and add also leaves the queue's gamma flag off.
    settings.gammaCorrection = o.gamma.value_or(1.0f);
  }
  ~Preparation() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // Adds the file as the only entry with the options; the slot, or 0.
  int add(const std::string& file, const PrepareOptions& o) {
    queue::QueueContext ctx{env, state, dialogs, nullptr, {}, nullptr, {}, {}};
    if (dir.empty() || !queue::OpenCurrentQueue(ctx)) return 0;
    queue::SplitPath(file, state.pathParts);
    // Only -1 from AddImage counts as added; any other value ends with slot 0.
    if (queue::AddImage(ctx) != -1) return 0;
    const auto gamma = queue::EditHeader(state, env.queueFilePath, [&](queue::QueueHeader& h, queue::RecordFile&) {
      h.gammaCorrect = toFlag16(o.gamma.has_value());
      return true;
    });
    if (gamma != queue::EditOutcome::Done) return 0;
    // The first entry's slot; the options are copied into the entry that state now holds, and that
    // entry is written back to the same slot.
    int slot = queue::SlotOf(state.header, 1);
    queue::QueueEntry& e = state.entry;
    e.resizeMethod = narrow16(o.method);
    e.resizeTarget = narrow16(o.target);
    e.fixedWidth = narrow16(o.fixedW);
    e.fixedHeight = narrow16(o.fixedH);
    e.tiled = toFlag16(o.tiled);
    e.originX = narrow16(o.originX);
    e.originY = narrow16(o.originY);
    if (!queue::WriteEntry(state, env.queueFilePath, slot)) return 0;
    return slot;
  }

  imaging::PrepareContext context() {
    return imaging::PrepareContext{env, state, work, settings, working, scratch, {}, {}, 0, 0, {}};
  }
};

// What the header says, read without the pixel budget (a header costs no
// memory), and whether the picture is within what the program decodes.
int info(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
  imaging::FileRead r = imaging::ReadImageFileBytes(file);
  if (r.error) return fail(err, r.error, file);
  const imaging::ContentDecoder* d = imaging::FindContentDecoder(r.bytes, imaging::IcoContentDecoders());
  if (!d) return fail(err, imaging::ErrorNumber(imaging::ImageError::kUnknownFormat), file);
  // The limits are unbounded so that any header can be read, even for a picture the saver would
  // refuse.
  const imaging::Limits headerOnly{INT_MAX, INT_MAX, UINT64_MAX};
  imaging::InfoResult i = d->info(r.bytes, headerOnly);
  if (!i) return fail(err, i.errorNumber(), file);
  const imaging::Limits shown;
  // The size is then checked against the default limits, which are the ones reported as too large.
  const imaging::ImageError fits = imaging::CheckPictureSize(i->width, i->height, shown);
  std::string tooLarge;
  // kBadSize means a side is too long; any other error from the check is reported as too many
  // pixels.
  if (fits == imaging::ImageError::kBadSize)
    tooLarge = "a side is above " + std::to_string(shown.maxWidth) + " pixels";
  else if (fits != imaging::ImageError::kNone)
    tooLarge = "more than " + std::to_string(shown.maxPixels) + " pixels";
  if (json) {
    out << "{\"type\":\"" << d->name << "\",\"width\":" << i->width << ",\"height\":" << i->height
        << ",\"colorDepth\":" << i->colorDepth << ",\"tooLarge\":" << (tooLarge.empty() ? "false" : "true")
        << "}\n";
  } else {
    out << "type: " << d->name << "\nwidth: " << i->width << "\nheight: " << i->height
        << "\ncolor depth: " << i->colorDepth << "\n";
    if (!tooLarge.empty()) out << "too large to show: " << tooLarge << "\n";
  }
  return 0;
}

// Every codec module, opened now if nothing has opened it yet: its name,
// its file and whether it loaded, or why not. 1 when one did not load.
int modules(bool json, std::ostream& out) {
  bool all = true;
  std::string list;
  for (imaging::CodecModuleId id : imaging::AllCodecModules()) {
    // Calling this opens the module if it is not yet open; a single module that fails to load
    // makes the result 1.
    const imaging::CodecModuleStatus s = imaging::CodecModuleState(id);
    all = all && s.loaded;
    if (json) {
      // JSON objects are joined with commas and wrapped with the module folder after the loop.
      if (!list.empty()) list += ",";
      list += "{\"name\":" + JsonString(s.name) + ",\"path\":" + JsonString(s.path) +
              ",\"loaded\":" + (s.loaded ? "true" : "false") +
              ",\"problem\":" + JsonString(s.problem) + "}";
    } else {
      out << s.name << ": " << s.path << ": " << (s.loaded ? "loaded" : "not loaded: " + s.problem)
          << "\n";
    }
  }
  if (json)
    out << "{\"folder\":" << JsonString(imaging::CodecModuleFolder()) << ",\"modules\":[" << list
        << "]}\n";
  return all ? 0 : 1;
}

int decode(const std::string& file, const std::string& outPath, std::ostream& err) {
  imaging::FileRead r = imaging::ReadImageFileBytes(file);
  if (r.error) return fail(err, r.error, file);
  // Decodes under the default limits.
  imaging::DecodeResult d = imaging::DecodeByContent(r.bytes, imaging::Limits{}, {}, imaging::IcoContentDecoders());
  if (!d) return fail(err, d.errorNumber(), file);
  if (!writePicture(d.value(), outPath)) return fail(err, imaging::ErrorNumber(imaging::ImageError::kWriteFailed), outPath);
  return 0;
}

int prepare(const std::string& file, const std::string& outPath, const PrepareOptions& o, std::ostream& err) {
  // Anything but -1 from FileExists stops here with error number 53, before a scratch folder is
  // made.
  if (queue::FileExists(file) != -1) return fail(err, 53, file);
  Preparation p(o);
  // The absolute path is queued, since the queue lives in a different folder.
  int slot = p.add(std::filesystem::absolute(file).string(), o);
  if (slot == 0) {
    err << "lumadex-tool image: " << TextField(file) << " could not be queued for preparation (is its extension one of "
        << "BMP, RLE, GIF, PCX, TGA, TIF, JPG, PNG or ICO?)\n";
    return 1;
  }
  imaging::PrepareContext ctx = p.context();
  // PrepareNextImage gives only success or failure, so the cause is found by decoding again; a
  // read error is reported as it is, and a decode that now works is reported as corrupt.
  if (!imaging::PrepareNextImage(ctx, slot)) {
    imaging::FileRead r = imaging::ReadImageFileBytes(file);
    // The cause, found again under the limits the preparation had.
    imaging::DecodeResult d = r.error ? imaging::DecodeResult(imaging::ImageError::kCorrupt)
                                      : imaging::DecodeByContent(r.bytes, imaging::DecodeLimits(ctx), {},
                                                                 imaging::IcoContentDecoders());
    return fail(err, r.error ? r.error : (d ? imaging::ErrorNumber(imaging::ImageError::kCorrupt) : d.errorNumber()),
                file);
  }
  if (!writePicture(p.working.picture(), outPath))
    return fail(err, imaging::ErrorNumber(imaging::ImageError::kWriteFailed), outPath);
  return 0;
}

int thumbnail(const std::string& file, const std::string& outPath, std::ostream& err) {
  PrepareOptions o;
  // Thumbnails are made at a fixed 1024x768 screen, whatever options were given.
  o.screenW = 1024;
  o.screenH = 768;
  Preparation p(o);
  imaging::PrepareContext ctx = p.context();
  std::string ext = std::filesystem::path(file).extension().string();
  queue::SplitPath(std::filesystem::absolute(file).string(), p.state.pathParts);
  std::string e = p.state.pathParts.extension;
  int format = queue::ImageTypeOf(e);
  p.state.entry.path = std::filesystem::absolute(file).string();
  // ICO files are loaded without an error code; a failure shows up only in the contents check
  // below.
  if (format == imaging::kFormatIco) {
    imaging::LoadIconImage(ctx, p.working, file);
  } else {
    int number = imaging::LoadImageForThumbnail(ctx, p.working, file);
    if (number) return fail(err, number, file);
  }
  // Anything but exactly one picture in the buffer is reported as corrupt.
  if (p.working.contents() != 1) return fail(err, imaging::ErrorNumber(imaging::ImageError::kCorrupt), file);
  if (!imaging::MakeThumbnail(ctx, p.working, p.scratch))
    return fail(err, imaging::ErrorNumber(imaging::ImageError::kWriteFailed), outPath);
  const auto& t = p.state.entry.thumbnail;
  // The field holds the JPEG and then filler; the JPEG ends at its end marker.
  size_t len = t.size();
  // Scans the whole field and keeps the end of the last FF D9 pair; e.g. a marker at bytes 2998
  // and 2999 gives len 3000, and the filler after it is not written.
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == 0xFF && t[i + 1] == 0xD9) len = i + 2;
  if (!writeBytes(std::vector<std::uint8_t>(t.begin(), t.begin() + static_cast<long>(len)), outPath))
    return fail(err, imaging::ErrorNumber(imaging::ImageError::kWriteFailed), outPath);
  return 0;
}

}  // namespace

int RunImageCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool json = false;
  bool listModules = false;
  PrepareOptions o;
  bool haveScreen = false;
  std::vector<std::string> words;
  // Options and command words may come in any order; options that take a value consume the next
  // argument through value(), which moves i forward.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto bad = [&](const char* what) {
      err << "lumadex-tool image: " << a << " wants " << what << "\n";
      return 2;
    };
    if (a == "--json") {
      json = true;
    } else if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    } else if (a == "--modules") {
      listModules = true;
    } else if (a == "--tiled") {
      o.tiled = true;
    } else if (a == "--screen" || a == "--fixed") {
      auto v = value();
      auto p = v ? parsePair(*v, 'x') : std::nullopt;
      if (!p || p->first < 1 || p->second < 1) return bad("WxH, such as 1920x1080");
      (a == "--screen" ? o.screenW : o.fixedW) = p->first;
      (a == "--screen" ? o.screenH : o.fixedH) = p->second;
      if (a == "--screen") haveScreen = true;
      else o.target = 1;
    } else if (a == "--origin") {
      auto v = value();
      auto p = v ? parsePair(*v, ',') : std::nullopt;
      if (!p) return bad("X,Y");
      o.originX = p->first;
      o.originY = p->second;
    } else if (a == "--depth" || a == "--method" || a == "--target") {
      auto v = value();
      // --depth allows 1 to 32, --method 0 to 3, and --target 0 or 1.
      int lo = a == "--depth" ? 1 : 0, hi = a == "--depth" ? 32 : (a == "--method" ? 3 : 1);
      auto n = v ? parseInt(*v, lo, hi) : std::nullopt;
      if (!n) return bad(a == "--depth" ? "bits per pixel, 1 to 32" : a == "--method" ? "0, 1, 2 or 3" : "0 or 1");
      if (a == "--depth") o.depth = *n;
      else if (a == "--method") o.method = *n;
      else o.target = *n;
    } else if (a == "--gamma") {
      auto v = value();
      char* end = nullptr;
      float g = v ? std::strtof(v->c_str(), &end) : 0.0f;
      // The negated range test also rejects NaN, which fails both comparisons.
      if (!v || *end != '\0' || !(g >= 0.01f && g <= 2.0f)) return bad("a gamma from 0.01 to 2");
      o.gamma = g;
    } else if (a.rfind("--", 0) == 0) {
      err << "lumadex-tool image: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) {
    err << kUsage;
    return 2;
  }
  const std::string& cmd = words[0];
  // Checks that exactly n words follow the command, printing the usage otherwise.
  auto want = [&](size_t n) {
    if (words.size() == n + 1) return true;
    err << "lumadex-tool image " << cmd << ": expected " << n << " argument(s)\n" << kUsage;
    return false;
  };
  // --modules changes only the info command; the other commands ignore it.
  if (cmd == "info" && listModules) return want(0) ? modules(json, out) : 2;
  if (cmd == "info") return want(1) ? info(words[1], json, out, err) : 2;
  if (cmd == "decode") return want(2) ? decode(words[1], words[2], err) : 2;
  if (cmd == "thumbnail") return want(2) ? thumbnail(words[1], words[2], err) : 2;
  if (cmd == "prepare") {
    if (!want(2)) return 2;
    // --screen is checked only for prepare; the other commands ignore the preparation options.
    if (!haveScreen) {
      err << "lumadex-tool image prepare: --screen WxH is needed\n";
      return 2;
    }
    return prepare(words[1], words[2], o, err);
  }
  err << "lumadex-tool image: unknown command '" << cmd << "'\n" << kUsage;
  return 2;
}

}  // namespace lumadex::tool
