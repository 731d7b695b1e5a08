// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's image subcommands on what is no picture file (a FIFO) and on
// headers of pictures too large to show.
#include "tool/image_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "imaging/store.h"
#include "support/fifo_guard.h"
#include "support/temp_dir.h"

namespace lumadex::tool {
namespace {

using lumadex::testing::TempDir;

struct ToolRun {
  int status;
  std::string out, err;
};
ToolRun RunTool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunImageCommand(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(ImageTool, AFifoIsAReadErrorInEveryCommandAndNothingWaitsForAWriter) {
  TempDir dir;
  const std::string fifo = dir.file("pipe.jpg");
  ASSERT_TRUE(lumadex::testing::MakeFifo(fifo));
  const std::vector<std::vector<std::string>> commands = {
      {"info", fifo},
      {"thumbnail", fifo, dir.file("t.jpg")},
      {"decode", fifo, dir.file("d.png")},
      {"prepare", fifo, dir.file("p.png"), "--screen", "640x480"},
  };
  for (const auto& args : commands) {
    ToolRun r = lumadex::testing::ReturnsWithoutBlocking(fifo, [&] { return RunTool(args); });
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("problem with the file named " + fifo), std::string::npos) << args[0] << ": " << r.err;
  }
}

std::uint32_t Crc32(const std::uint8_t* p, size_t n) {
  std::uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void Be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  Be32(out, static_cast<std::uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be32(out, Crc32(out.data() + start, out.size() - start));
}

// A PNG of the given size whose pixel data is one empty deflate block: the
// header is all there is to read.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  std::vector<std::uint8_t> ihdr;
  Be32(ihdr, width);
  Be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter method, not interlaced
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  Chunk(png, "IEND", {});
  return std::string(png.begin(), png.end());
}

struct SizeRow {
  const char* name;
  std::uint32_t width, height;
  const char* tooLarge;  // the reason shown, or empty
};

class ImageInfoSize : public ::testing::TestWithParam<SizeRow> {};

TEST_P(ImageInfoSize, TheHeaderSizeIsReportedAndWhetherItIsTooLargeToShow) {
  const SizeRow& row = GetParam();
  TempDir dir;
  const std::string file = dir.file("p.png");
  lumadex::testing::WriteText(file, PngHeaderOnly(row.width, row.height));
  ToolRun r = RunTool({"info", file});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string sizes = "width: " + std::to_string(row.width) + "\nheight: " + std::to_string(row.height) + "\n";
  EXPECT_NE(r.out.find(sizes), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("memory"), std::string::npos) << r.out;
  const std::string reason = row.tooLarge;
  if (reason.empty()) {
    EXPECT_EQ(r.out.find("too large"), std::string::npos) << r.out;
  } else {
    EXPECT_NE(r.out.find("too large to show: " + reason + "\n"), std::string::npos) << r.out;
  }

  ToolRun json = RunTool({"--json", "info", file});
  EXPECT_NE(json.out.find("\"width\":" + std::to_string(row.width) + ",\"height\":" + std::to_string(row.height)),
            std::string::npos);
  EXPECT_NE(json.out.find(reason.empty() ? "\"tooLarge\":false" : "\"tooLarge\":true"), std::string::npos)
      << json.out;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageInfoSize,
    ::testing::Values(SizeRow{"Small", 2, 2, ""}, SizeRow{"AtThePixelBudget", 8192, 8192, ""},
                      SizeRow{"OverThePixelBudget", 30000, 30000, "more than 67108864 pixels"},
                      SizeRow{"ASideOverTheLimit", 40000, 10, "a side is above 32767 pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 24-bit BMP of 3 x 2 pixels, each of its own colour (rows stored from
// the bottom, each padded to four bytes).
std::string SmallBmp() {
  std::vector<std::uint8_t> b = {'B', 'M'};
  auto le = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  le(54 + 2 * 12, 4), le(0, 4), le(54, 4);
  le(40, 4), le(3, 4), le(2, 4), le(1, 2), le(24, 2), le(0, 4), le(2 * 12, 4), le(0, 4), le(0, 4), le(0, 4), le(0, 4);
  // Bottom row, then top row: B, G, R per pixel.
  for (std::uint8_t v : {0x40, 0x50, 0x60, 0x41, 0x51, 0x61, 0x42, 0x52, 0x62, 0, 0, 0,
                         0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0x12, 0x22, 0x32, 0, 0, 0})
    b.push_back(v);
  return std::string(b.begin(), b.end());
}

// A picture written as PPM (whatever the case of the suffix) is a binary
// PPM of red, green and blue, top row first.
TEST(ImageTool, APpmIsWrittenAsRedGreenBlueFromTheTop) {
  TempDir dir;
  const std::string in = dir.file("in.bmp");
  lumadex::testing::WriteText(in, SmallBmp());
  for (const char* name : {"out.ppm", "OUT.PPM"}) {
    ToolRun r = RunTool({"decode", in, dir.file(name)});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream f(dir.file(name), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::string expected = std::string("P6\n3 2\n255\n") +
                                 "\x30\x20\x10\x31\x21\x11\x32\x22\x12" + "\x60\x50\x40\x61\x51\x41\x62\x52\x42";
    EXPECT_EQ(bytes, expected) << name;
  }
}

// Every width comes out whole, the last pixels of a row included, and a
// large picture, written in two halves at once, comes out whole as well.
TEST(ImageTool, APpmOfAnySizeHoldsEveryPixelInOrder) {
  TempDir dir;
  for (const auto [w, h] : {std::pair{1, 3}, {5, 2}, {6, 2}, {7, 3}, {9, 1}, {1001, 800}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    imaging::Image img;
    img.width = w;
    img.height = h;
    img.colorDepth = 24;
    img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
    std::string expected = "P6\n" + std::to_string(w) + ' ' + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = img.row(y) + 4 * x;
        p[0] = static_cast<std::uint8_t>(x * 3 + y);       // blue
        p[1] = static_cast<std::uint8_t>(x + y * 5);       // green
        p[2] = static_cast<std::uint8_t>(x * 7 ^ y * 11);  // red
        p[3] = 0xAB;
        expected += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
      }
    auto bmp = imaging::StoreBmp(img);
    ASSERT_TRUE(bmp);
    const std::string in = dir.file("in.bmp"), out = dir.file("out.ppm");
    lumadex::testing::WriteText(in, std::string(bmp.value().begin(), bmp.value().end()));
    ToolRun r = RunTool({"decode", in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream f(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytes == expected) << bytes.size() << " bytes against " << expected.size();
  }
}

// The codec modules as the tool lists them: one line each with its file,
// all loaded in the build tree; the same as JSON.
TEST(ImageTool, InfoModulesListsEveryModuleAndItsFile) {
  ToolRun r = RunTool({"info", "--modules"});
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* name : {"tiff", "webp", "avif", "heif", "jxl", "colour"}) {
    const std::string file = std::string("/liblumadex-codec-") + name + ".so: loaded\n";
    EXPECT_NE(r.out.find(std::string(name) + ": "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(file), std::string::npos) << r.out;
  }
  ToolRun json = RunTool({"--json", "info", "--modules"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out.rfind("{\"folder\":", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("{\"name\":\"jxl\",\"path\":"), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("\"loaded\":false"), std::string::npos) << json.out;
  EXPECT_EQ(RunTool({"info", "--modules", "x.tif"}).status, 2);
}

}  // namespace
}  // namespace lumadex::tool
