// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/demo_command.h"

#include <gif_lib.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unordered_map>

#include "imaging/color_reduce.h"
#include "imaging/image.h"
#include "imaging/store.h"
#include "imaging/tiff.h"
#include "platform/dialogs.h"
#include "queue/context.h"
#include "queue/editing.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"
#include "queue/record_io.h"

namespace lumadex::tool {
namespace {

using imaging::Image;
using imaging::Rgb;
using Bytes = std::vector<std::uint8_t>;

// Clamps to 0..255 before the cast, so out-of-range channel values saturate instead of wrapping;
// fractions are truncated, e.g. 237.9 becomes 237.
std::uint8_t clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Builds a 24-bit picture of w by h, with 4 bytes of pixel storage per pixel, and asks `f` for the
// colour of every pixel, row by row from the top.
Image paint(int w, int h, const std::function<Rgb(int, int)>& f) {
  Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = 24;
  img.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) imaging::PutPixel(img.row(y) + static_cast<size_t>(x) * 4, f(x, y));
  return img;
}

// Three sine waves offset by about a third and two thirds of a turn give a colour that cycles as
// `t` grows; t = 0 gives {127, 237, 17}.
Rgb hue(double t) {
  return Rgb{clamp8(127.5 + 127.5 * std::sin(t)), clamp8(127.5 + 127.5 * std::sin(t + 2.094)),
             clamp8(127.5 + 127.5 * std::sin(t + 4.189))};
}

// Maps x across the real range -2.2 to 0.8 and y across the imaginary range -1.2 to 1.2. Each
// point is iterated at most 96 times, stopping once |z|² reaches 4. Points that never escape are
// dark blue; the others are coloured by their iteration count.
Image mandelbrot(int w, int h) {
  return paint(w, h, [&](int x, int y) {
    std::complex<double> c(-2.2 + 3.0 * x / w, -1.2 + 2.4 * y / h), z;
    int i = 0;
    while (i < 96 && std::norm(z) < 4.0) z = z * z + c, ++i;
    return i == 96 ? Rgb{0, 0, 20} : hue(i * 0.21);
  });
}

// The constant c = -0.8 + 0.156i is fixed and the start point spans -1.6 to 1.6 on both axes, with
// at most 80 iterations. Unlike the Mandelbrot picture, points that never escape get no colour of
// their own.
Image julia(int w, int h) {
  return paint(w, h, [&](int x, int y) {
    std::complex<double> z(-1.6 + 3.2 * x / w, -1.6 + 3.2 * y / h), c(-0.8, 0.156);
    int i = 0;
    while (i < 80 && std::norm(z) < 4.0) z = z * z + c, ++i;
    return hue(2.0 + i * 0.15);
  });
}

// A picture's palette indices (it must have a palette and use only its colours).
Bytes indicesOf(const Image& img) {
  // Colours are packed as 0xRRGGBB keys. When two palette entries share a colour, emplace keeps
  // the first index. A colour not found makes operator[] insert index 0.
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  for (size_t i = 0; i < img.palette.size(); ++i)
    index.emplace((img.palette[i].r << 16) | (img.palette[i].g << 8) | img.palette[i].b, static_cast<std::uint8_t>(i));
  Bytes out;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Rgb c = img.at(x, y);
      out.push_back(index[(c.r << 16) | (c.g << 8) | c.b]);
    }
  return out;
}

// Returns the unreduced picture when ReduceColors fails.
Image reduced(const Image& img, int colours) {
  auto r = imaging::ReduceColors(img, colours);
  return r ? std::move(r).value() : img;
}

// Little-endian, low byte first; put32 writes the low 16 bits, then the high 16.
void put16(Bytes& b, unsigned v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
void put32(Bytes& b, unsigned v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }

// A 24-bit uncompressed TGA, top row first.
Bytes tga(const Image& img) {
  // The 12 header bytes before the size: no ID field, no colour map, image type 2 (uncompressed
  // true colour), and a zero colour-map spec and x/y origin.
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16(b, img.width);
  put16(b, img.height);
  b.push_back(24);
  b.push_back(0x20);  // top-left origin
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Rgb c = img.at(x, y);
      // TGA stores each pixel as blue, green, red.
      b.insert(b.end(), {c.b, c.g, c.r});
    }
  return b;
}

// An 8-bit run-length PCX with the 256-colour palette at its end.
Bytes pcx(const Image& pal) {
  Bytes idx = indicesOf(pal);
  // PCX scan lines must hold an even number of bytes, so an odd width is padded by one index; e.g.
  // width 321 gives 322.
  int bpl = pal.width + (pal.width & 1);
  // Manufacturer 10, version 5, encoding 1 (run-length), 8 bits per pixel. Then come the window
  // corners (0, 0, width-1, height-1) and 72 dpi.
  Bytes b = {10, 5, 1, 8};
  put16(b, 0), put16(b, 0), put16(b, pal.width - 1), put16(b, pal.height - 1);
  put16(b, 72), put16(b, 72);
  // The 48-byte 16-colour palette is left zero; then come a reserved byte, one colour plane, bytes
  // per line and palette type 1, and the header is padded to 128 bytes.
  b.resize(b.size() + 48, 0);
  b.push_back(0);
  b.push_back(1);
  put16(b, bpl);
  put16(b, 1);
  b.resize(128, 0);
  // Runs are encoded per row and never cross into the next one. A count byte is 0xC0 plus a count
  // of at most 63. A lone index of 0xC0 or above still needs a count of 1 so it is not read as a
  // count; index 200 alone becomes C1 C8.
  for (int y = 0; y < pal.height; ++y) {
    Bytes row(idx.begin() + static_cast<long>(y) * pal.width, idx.begin() + static_cast<long>(y + 1) * pal.width);
    row.resize(static_cast<size_t>(bpl), 0);
    for (size_t i = 0; i < row.size();) {
      size_t run = 1;
      while (i + run < row.size() && run < 63 && row[i + run] == row[i]) ++run;
      if (run > 1 || row[i] >= 0xC0) b.push_back(static_cast<std::uint8_t>(0xC0 | run));
      b.push_back(row[i]);
      i += run;
    }
  }
  // Marker byte 12 precedes the 768-byte palette; entries past the picture's palette are black.
  b.push_back(12);
  for (size_t i = 0; i < 256; ++i) {
    Rgb c = i < pal.palette.size() ? pal.palette[i] : Rgb{};
    b.insert(b.end(), {c.r, c.g, c.b});
  }
  return b;
}

// An RLE8 Windows bitmap (".RLE"): runs of equal indices, bottom row first.
Bytes rle8(const Image& pal) {
  Bytes idx = indicesOf(pal), data;
  // Bitmap rows are stored bottom row first. Each (count, index) pair covers up to 255 equal
  // indices, 0,0 ends a row and 0,1 ends the bitmap.
  for (int y = pal.height - 1; y >= 0; --y) {
    const std::uint8_t* row = idx.data() + static_cast<size_t>(y) * pal.width;
    for (int x = 0; x < pal.width;) {
      int run = 1;
      while (x + run < pal.width && run < 255 && row[x + run] == row[x]) ++run;
      data.push_back(static_cast<std::uint8_t>(run));
      data.push_back(row[x]);
      x += run;
    }
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  // 14-byte file header plus 40-byte info header plus 256 four-byte palette entries, so the pixel
  // data starts at byte 1078.
  unsigned offset = 14 + 40 + 256 * 4;
  Bytes b = {'B', 'M'};
  put32(b, offset + static_cast<unsigned>(data.size()));
  put32(b, 0);
  put32(b, offset);
  // Info header: a positive height (bottom-up rows), one plane, 8 bits, compression 1 (RLE8), and
  // the size of the encoded data. Then 2835 pixels per metre on both axes (about 72 dpi) and 256
  // colours used.
  put32(b, 40), put32(b, static_cast<unsigned>(pal.width)), put32(b, static_cast<unsigned>(pal.height));
  put16(b, 1), put16(b, 8), put32(b, 1), put32(b, static_cast<unsigned>(data.size()));
  put32(b, 2835), put32(b, 2835), put32(b, 256), put32(b, 0);
  for (size_t i = 0; i < 256; ++i) {
    Rgb c = i < pal.palette.size() ? pal.palette[i] : Rgb{};
    // Palette entries are blue, green, red and a zero byte.
    b.insert(b.end(), {c.b, c.g, c.r, 0});
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

bool gif(const Image& pal, const std::string& path) {
  int error = 0;
  // A false TestExistence lets giflib replace an existing file.
  GifFileType* g = EGifOpenFileName(path.c_str(), false, &error);
  if (!g) return false;
  std::vector<GifColorType> colours(256);
  for (size_t i = 0; i < pal.palette.size() && i < 256; ++i)
    colours[i] = {pal.palette[i].r, pal.palette[i].g, pal.palette[i].b};
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  // A 256-entry global map with 8-bit colour resolution and background index 0, and one
  // non-interlaced image with no local map covering the whole screen.
  bool ok = EGifPutScreenDesc(g, pal.width, pal.height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(g, 0, 0, pal.width, pal.height, false, nullptr) == GIF_OK;
  Bytes idx = indicesOf(pal);
  // Writing stops at the first failed line. The file is still closed, and the result needs both
  // the writes and the close to succeed.
  for (int y = 0; ok && y < pal.height; ++y)
    ok = EGifPutLine(g, idx.data() + static_cast<size_t>(y) * pal.width, pal.width) == GIF_OK;
  GifFreeMapObject(map);
  return EGifCloseFile(g, &error) == GIF_OK && ok;
}

bool writeBytes(const Bytes& b, const std::string& path) {
  // Truncates any existing file; the result is the stream state after the write.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

bool writeStored(const imaging::Result<imaging::FileBytes>& b, const std::string& path) {
  // False when encoding failed, without touching the file.
  return b && writeBytes(b.value(), path);
}

// How a demo picture is shown.
struct Entry {
  // The entry list fills these fields in declaration order, so a shorter initialiser leaves the
  // later fields at these defaults.
  std::string name;
  std::function<bool(const std::string&)> write;
  Int16 method = 3;  // queue defaults
  bool tiled = false;
  Int16 originX = 0, originY = 0;
  // fixedW and fixedH are copied into the queue only when target is 1.
  Int16 target = 0, fixedW = 0, fixedH = 0;
};

}  // namespace

namespace {

constexpr const char* kGammaUsage =
    "usage: lumadex-tool gamma-picture FILE.pcx\n"
    "  Writes the gamma calibration picture (gamma.pcx of the installation)\n";
constexpr const char* kDemoUsage =
    "usage: lumadex-tool demo DIR\n"
    "  Makes DIR/demo.qu2 with a dozen pictures of every type in DIR/pictures\n";

// The one path argument of a command; help, an option or a wrong count
// give the exit status instead.
std::optional<int> onePath(const std::vector<std::string>& args, const char* usage, std::ostream& out,
                           std::ostream& err) {
  // Help prints usage to `out` with status 0. A wrong argument count, or an option-like argument,
  // prints usage to `err` with status 2. A lone "-" passes as a path. nullopt means the caller
  // goes on.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << usage;
    return 0;
  }
  if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
    err << usage;
    return 2;
  }
  return std::nullopt;
}

}  // namespace

int RunGammaPictureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (auto status = onePath(args, kGammaUsage, out, err)) return *status;
  // The gamma calibration picture: a solid grey centre inside a fine
  // black-and-white pattern, which gives half the light of white. The grey
  // is the one that gives half the light on an ordinary (sRGB) display, 188,
  // so the two match there with no correction (1.00); a display darker or
  // lighter than that needs the slider moved.
  Image picture = paint(56, 56, [](int x, int y) {
    // A 20 by 20 centre (18..37) inside a one-pixel checkerboard on a 56 by 56 picture.
    bool centre = x >= 18 && x < 38 && y >= 18 && y < 38;
    if (centre) return Rgb{188, 188, 188};
    return (x + y) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  });
  // PCX needs palette indices, so the three-colour picture is first given a palette.
  if (!writeBytes(pcx(reduced(picture, 256)), args[0])) {
    err << "lumadex-tool gamma-picture: cannot write " << args[0] << "\n";
    return 1;
  }
  return 0;
}

int RunDemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (auto status = onePath(args, kDemoUsage, out, err)) return *status;
  namespace fs = std::filesystem;
  // Made absolute so every picture path written to the queue is absolute.
  const fs::path dir = fs::absolute(args[0]);
  std::error_code ec;
  // Directories that already exist are not an error; only a real failure in ec stops the command.
  fs::create_directories(dir / "pictures", ec);
  if (ec) {
    err << "lumadex-tool demo: cannot make " << (dir / "pictures").string() << ": " << ec.message() << "\n";
    return 1;
  }
  Image rings = paint(400, 400, [](int x, int y) {
    double d = std::hypot(x - 200.0, y - 200.0);
    return hue(d * 0.08);
  });
  Image checks = paint(64, 64, [](int x, int y) {
    // 16-pixel squares, so the 64 by 64 picture holds four squares each way.
    return ((x / 16 + y / 16) % 2) ? Rgb{250, 210, 60} : Rgb{40, 70, 160};
  });
  Image plasma = paint(512, 384, [](int x, int y) {
    double v = std::sin(x * 0.03) + std::sin(y * 0.05) + std::sin((x + y) * 0.02) + std::sin(std::hypot(x - 256, y - 192) * 0.04);
    return hue(v * 1.6);
  });
  Image stripes = paint(320, 240, [](int x, int y) { return ((x + y) / 20) % 2 ? Rgb{230, 60, 90} : Rgb{30, 30, 50}; });
  Image waves = paint(300, 300, [](int x, int y) {
    double v = std::sin(x * 0.06 + std::sin(y * 0.04) * 3.0);
    return Rgb{clamp8(20 + 40 * v), clamp8(110 + 90 * v), clamp8(170 + 80 * v)};
  });
  Image tile = paint(48, 48, [](int x, int y) {
    int d = std::abs(x - 24) + std::abs(y - 24);
    // Manhattan distance from the centre draws nested diamonds: red inside 12, white inside 20,
    // green beyond.
    return d < 12 ? Rgb{200, 40, 40} : d < 20 ? Rgb{240, 240, 240} : Rgb{40, 120, 60};
  });
  Image icon = paint(32, 32, [](int x, int y) {
    double d = std::hypot(x - 15.5, y - 15.5);
    return d < 13 ? hue(d * 0.4) : Rgb{192, 192, 192};
  });
  Image sunset = paint(800, 500, [](int x, int y) {
    double t = y / 500.0;
    double sun = std::hypot(x - 560.0, y - 330.0) < 70 ? 1.0 : 0.0;
    return Rgb{clamp8(250 - 60 * t + 5 * sun), clamp8(120 + 80 * (1 - t) + 120 * sun), clamp8(60 + 150 * t)};
  });
  Image dunes = paint(640, 400, [](int x, int y) {
    double h = 200 + 40 * std::sin(x * 0.015) + 20 * std::sin(x * 0.05 + 1.0);
    return y < h ? Rgb{clamp8(120 + y / 4), clamp8(170 + y / 8), 235} : Rgb{clamp8(210 - (y - h) / 3), clamp8(170 - (y - h) / 3), 90};
  });
  Image spiral = paint(480, 480, [](int x, int y) {
    double a = std::atan2(y - 240.0, x - 240.0), r = std::hypot(x - 240.0, y - 240.0);
    // The angle times 3 gives three spiral arms; the radius term twists them.
    return hue(a * 3 + r * 0.05);
  });

  // Each entry after the name and writer gives, in order: resize method, tiled, origin x and y,
  // resize target, and fixed width and height. Dunes, for example, uses method 1 with target 1 at
  // 400 by 300.
  const std::vector<Entry> entries = {
      {"mandelbrot.jpg", [&](const std::string& p) { return writeStored(imaging::StoreJpeg(mandelbrot(640, 480), 90), p); }},
      {"sunset.png", [&](const std::string& p) { return writeStored(imaging::StorePng(sunset), p); }},
      {"rings.bmp", [&](const std::string& p) { return writeStored(imaging::StoreBmp(rings), p); }, 2},
      {"checks.gif", [&](const std::string& p) { return gif(reduced(checks, 256), p); }, 2, true},
      {"plasma.tif", [&](const std::string& p) { return imaging::WriteTiff(plasma, p); }},
      {"stripes.pcx", [&](const std::string& p) { return writeBytes(pcx(reduced(stripes, 256)), p); }, 1},
      {"waves.tga", [&](const std::string& p) { return writeBytes(tga(waves), p); }, 2, false, 40, 40},
      {"tiles.rle", [&](const std::string& p) { return writeBytes(rle8(reduced(tile, 256)), p); }, 2, true, 0, 0},
      {"icon.ico", [&](const std::string& p) { return writeStored(imaging::StoreIco(icon), p); }, 2},
      {"julia.jpg", [&](const std::string& p) { return writeStored(imaging::StoreJpeg(julia(600, 600), 90), p); }},
      {"dunes.png", [&](const std::string& p) { return writeStored(imaging::StorePng(dunes), p); }, 1, false, 0, 0, 1, 400, 300},
      {"spiral.bmp", [&](const std::string& p) { return writeStored(imaging::StoreBmp(spiral), p); }, 2, false, 100, 50},
  };

  Environment env;
  // A fixed 1024 by 768 screen stands for the display, since no real display is read here.
  env.screenWidthPx = 1024;
  env.screenHeightPx = 768;
  env.windowsDirectory = dir.string();
  env.queueFilePath = (dir / "demo.qu2").string();
  // Any earlier demo queue is removed, so this run starts with no queue file; a missing file is
  // not an error.
  fs::remove(env.queueFilePath, ec);
  queue::QueueState state;
  platform::ScriptedDialogs boxes;
  queue::QueueContext ctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
  if (!queue::OpenCurrentQueue(ctx)) {
    err << "lumadex-tool demo: cannot make " << env.queueFilePath << "\n";
    return 1;
  }
  for (const Entry& e : entries) {
    std::string path = (dir / "pictures" / e.name).string();
    if (!e.write(path)) {
      err << "lumadex-tool demo: cannot write " << path << "\n";
      return 1;
    }
    // The picture's path is split into state.pathParts before AddImage. AddImage reports success
    // with -1; any other value stops the command.
    queue::SplitPath(path, state.pathParts);
    if (queue::AddImage(ctx) != -1) {
      err << "lumadex-tool demo: cannot add " << path << " to the queue\n";
      return 1;
    }
    // The new picture is entry number header.count. Its display settings are written into
    // state.entry and then stored in that entry's slot.
    int slot = queue::SlotOf(state.header, state.header.count);
    queue::QueueEntry& q = state.entry;
    q.resizeMethod = e.method;
    q.tiled = toFlag16(e.tiled);
    q.originX = e.originX;
    q.originY = e.originY;
    q.resizeTarget = e.target;
    if (e.target == 1) {
      q.fixedWidth = e.fixedW;
      q.fixedHeight = e.fixedH;
    }
    if (!queue::WriteEntry(state, env.queueFilePath, slot)) {
      err << "lumadex-tool demo: cannot write the queue\n";
      return 1;
    }
  }
  // In order, so every kind shows in turn.
  queue::EditHeader(state, env.queueFilePath, [](queue::QueueHeader& h, queue::RecordFile&) {
    h.order = 1;
    return true;
  });
  // On success, only the queue file's path goes to `out`.
  out << env.queueFilePath << "\n";
  return 0;
}

}  // namespace lumadex::tool
