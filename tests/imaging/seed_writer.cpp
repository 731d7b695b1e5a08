// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writes the decoder test tables out as files, the starting corpus of the
// fuzzers: <dir>/<format>/<case name>, and every file again under
// <dir>/content for the decoder that goes by content.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "imaging/cases.h"
#include "imaging/lib_builders.h"
#include "imaging/lib_cases.h"
#include "imaging/modern_builders.h"

namespace fs = std::filesystem;
using namespace lumadex::imaging::testing;

namespace {

// Pairs a file name with its bytes. The name is used as is in the format's folder, and with the
// format and a dash in front of it under content.
struct Named {
  std::string name;
  Bytes file;
};

// Puts the good cases first and the bad ones after them. Bad names get a "bad-" prefix, so a bad
// case with the same name as a good one still gets its own file in the shared folder. For example,
// a bad case named "Empty" is written as "bad-Empty".
std::vector<Named> AllOf(const std::vector<GoodCase>& good, const std::vector<BadCase>& bad) {
  std::vector<Named> out;
  for (const auto& c : good) out.push_back({c.name, c.file});
  for (const auto& c : bad) out.push_back({"bad-" + c.name, c.file});
  return out;
}

// create_directories makes any missing parents and does nothing when the folder exists, and it
// throws rather than returns false if it cannot. The stream's state after the write reports a
// failed open as well as a failed write.
bool Write(const fs::path& dir, const std::string& name, const Bytes& b) {
  fs::create_directories(dir);
  std::ofstream f(dir / name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

// A few small files of each of today's formats: plain, with alpha, deep.
std::vector<Named> Modern(Bytes (*make)(const ModernFixture&), bool deep) {
  std::vector<Named> out;
  // Variant 0 is 8-bit and opaque, 1 is 8-bit with alpha, and 2 is 10-bit without alpha. The break
  // skips variant 2 when deep is false, so WebP gets two files and each of the others gets three.
  for (int variant = 0; variant < 3; ++variant) {
    if (variant == 2 && !deep) break;
    ModernFixture s;
    s.width = 6;
    s.height = 5;
    s.bits = variant == 2 ? 10 : 8;
    s.alpha = variant == 1;
    s.pixels = TestPattern(s.width, s.height, s.bits, s.alpha, false);
    out.push_back({variant == 0 ? "Plain" : variant == 1 ? "Alpha" : "TenBit", make(s)});
  }
  return out;
}

// Gives Modern a function of exactly the pointer type it takes.
Bytes HeifPlain(const ModernFixture& s) { return MakeHeif(s); }

}  // namespace

// Exits with 2 on a wrong argument count, 1 on the first failed write, and 0 after every file is
// written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: imaging_seed_writer <corpus dir>\n";
    return 2;
  }
  const fs::path root = argv[1];
  const std::vector<std::pair<std::string, std::vector<Named>>> sets = {
      {"bmp", AllOf(BmpGoodCases(), BmpBadCases())},
      {"pcx", AllOf(PcxGoodCases(), PcxBadCases())},
      {"tga", AllOf(TgaGoodCases(), TgaBadCases())},
      {"jpeg", AllOf(JpegGoodCases(), JpegBadCases())},
      {"png", AllOf(PngGoodCases(), PngBadCases())},
      {"gif", AllOf(GifGoodCases(), GifBadCases())},
      {"tiff", AllOf(TiffGoodCases(), TiffBadCases())},
      {"ico", AllOf(IcoGoodCases(), IcoBadCases())},
      {"webp", Modern(MakeWebp, false)},
      {"avif", Modern(MakeAvif, true)},
      {"heif", Modern(HeifPlain, true)},
      {"jxl", Modern(MakeJxl, true)},
  };
  int written = 0;
  for (const auto& [format, files] : sets) {
    for (const Named& n : files) {
      // Empty case files are skipped and not counted.
      if (n.file.empty()) continue;
      // Each file is written twice. The prefixed content name keeps names that repeat across
      // formats, such as "Plain" under both avif and jxl, from overwriting one another. If the
      // first write fails, the content copy is not tried.
      if (!Write(root / format, n.name, n.file) || !Write(root / "content", format + "-" + n.name, n.file)) {
        std::cerr << "cannot write " << n.name << "\n";
        return 1;
      }
      ++written;
    }
  }
  std::cout << written << " seed files written under " << root << "\n";
  return 0;
}
