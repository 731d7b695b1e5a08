// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ppm_io.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

namespace lumadex::bench {
namespace {

// The deleter lets the unique_ptr close the file on every return path, including each early
// nullopt in ReadPpm.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The next header number, skipping blanks and comments.
std::optional<long> HeaderNumber(std::FILE* f) {
  // Blanks are skipped, and a '#' skips the rest of its line, so comments may sit between the
  // header numbers.
  int c = std::fgetc(f);
  while (c == '#' || std::isspace(c)) {
    if (c == '#') {
      while (c != '\n' && c != EOF) c = std::fgetc(f);
    }
    c = std::fgetc(f);
  }
  // End of file or any other character where a number should start gives nothing.
  if (!std::isdigit(c)) return std::nullopt;
  long v = 0;
  while (std::isdigit(c)) {
    v = v * 10 + (c - '0');
    // Reading stops as soon as the value passes 1000000, so a long run of digits is rejected
    // rather than overflowing the long.
    if (v > 1000000) return std::nullopt;
    c = std::fgetc(f);
  }
  return v;  // the one blank after the number is consumed
}

}  // namespace

std::optional<imaging::Image> ReadPpm(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return std::nullopt;
  // The file must begin with exactly "P6"; the plain-text P3 form and other kinds are refused.
  if (std::fgetc(f.get()) != 'P' || std::fgetc(f.get()) != '6') return std::nullopt;
  const auto w = HeaderNumber(f.get()), h = HeaderNumber(f.get()), max = HeaderNumber(f.get());
  // Only a maximum of 255 is accepted, so each sample is a single byte, and sides must be 1 to
  // 32767.
  if (!w || !h || !max || *w < 1 || *h < 1 || *w > 32767 || *h > 32767 || *max != 255) {
    return std::nullopt;
  }
  imaging::Image img;
  img.width = static_cast<int>(*w);
  img.height = static_cast<int>(*h);
  img.colorDepth = 24;
  img.pixels.resize(img.stride() * static_cast<std::size_t>(img.height));
  std::vector<std::uint8_t> line(static_cast<std::size_t>(img.width) * 3);
  for (int y = 0; y < img.height; ++y) {
    // A file shorter than its header promises gives nothing, never a partly filled picture.
    if (std::fread(line.data(), 1, line.size(), f.get()) != line.size()) return std::nullopt;
    std::uint8_t* d = img.row(y);
    for (int x = 0; x < img.width; ++x) {
      imaging::PutPixel(d + 4 * x, imaging::Rgb{line[3 * x], line[3 * x + 1], line[3 * x + 2]});
    }
  }
  return img;
}

bool WritePpm(const std::string& path, const imaging::Image& picture) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  std::fprintf(f.get(), "P6\n%d %d\n255\n", picture.width, picture.height);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(picture.width) * 3);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* s = picture.row(y);
    for (int x = 0; x < picture.width; ++x) {
      // Bytes 2, 1 and 0 of each 4-byte pixel become red, green and blue, so the row keeps blue at
      // the lowest byte.
      line[3 * x] = s[4 * x + 2];
      line[3 * x + 1] = s[4 * x + 1];
      line[3 * x + 2] = s[4 * x];
    }
    if (std::fwrite(line.data(), 1, line.size(), f.get()) != line.size()) return false;
  }
  // Flushing makes a write error still sitting in the buffer show up as false. The close in the
  // deleter is not checked.
  return std::fflush(f.get()) == 0;
}

}  // namespace lumadex::bench
