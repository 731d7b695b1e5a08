// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>

#include "platform/bmp_reader.h"
#include "platform/bmp_writer.h"
#include "support/temp_dir.h"

namespace lumadex::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 3 × 2 picture: top row red, green, blue; bottom row white, black, grey.
constexpr std::array<std::uint32_t, 6> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x102030};

TEST(BmpWriter, Writes24BitFileByteForByte) {
  const Bytes expected = {
      'B', 'M',                // file type
      78, 0, 0, 0,             // file size: 54 + 2 rows of 12 bytes
      0, 0, 0, 0,              // reserved
      54, 0, 0, 0,             // offset of the pixels
      40, 0, 0, 0,             // information header size
      3, 0, 0, 0,              // width
      2, 0, 0, 0,              // height, positive: bottom row first
      1, 0,                    // planes
      24, 0,                   // bits per pixel
      0, 0, 0, 0,              // no compression
      24, 0, 0, 0,             // image size
      0, 0, 0, 0, 0, 0, 0, 0,  // pixels per metre, across and down
      0, 0, 0, 0,              // colours used
      0, 0, 0, 0,              // colours important
      // bottom row: white, black, grey as blue-green-red, then 3 pad bytes
      0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x30, 0x20, 0x10, 0, 0, 0,
      // top row: red, green, blue
      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0,
  };
  EXPECT_EQ(EncodeBmp24({kPixels.data(), 3, 2, 3}), expected);
}

TEST(BmpWriter, HonoursTheStrideAndReadsBack) {
  // The same picture inside a wider buffer: the fourth column is not part of it.
  const std::array<std::uint32_t, 8> wide = {0xFF0000, 0x00FF00, 0x0000FF, 0xABCDEF,
                                             0xFFFFFF, 0x000000, 0x102030, 0xABCDEF};
  Bytes file = EncodeBmp24({wide.data(), 3, 2, 4});
  EXPECT_EQ(file, EncodeBmp24({kPixels.data(), 3, 2, 3}));
  BmpResult back = DecodeBmp(file, 100);
  ASSERT_TRUE(std::holds_alternative<OwnedPicture>(back));
  const OwnedPicture& pic = std::get<OwnedPicture>(back);
  EXPECT_EQ(pic.width, 3);
  EXPECT_EQ(pic.height, 2);
  EXPECT_EQ(pic.pixels, std::vector<std::uint32_t>(kPixels.begin(), kPixels.end()));
}

TEST(BmpWriter, Writes8BitFileWithItsPalette) {
  const std::array<std::uint32_t, 3> palette = {0x000000, 0xFF8000, 0x0080FF};
  const std::array<std::uint8_t, 8> indices = {0, 1, 2, 9,   // top row (and one byte of stride)
                                               2, 2, 1, 9};  // bottom row
  Bytes file = EncodeBmp8({indices.data(), 3, 2, 4, palette});
  const Bytes expected = {
      'B', 'M', 74, 0, 0, 0, 0, 0, 0, 0,
      66, 0, 0, 0,              // pixels after 54 header bytes and 3 palette entries
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0,
      8, 0,                     // bits per pixel
      0, 0, 0, 0, 8, 0, 0, 0,   // no compression, image size
      0, 0, 0, 0, 0, 0, 0, 0,
      3, 0, 0, 0,               // colours used
      0, 0, 0, 0,
      0x00, 0x00, 0x00, 0,  0x00, 0x80, 0xFF, 0,  0xFF, 0x80, 0x00, 0,  // palette as blue-green-red-0
      2, 2, 1, 0,               // bottom row, padded to 4 bytes
      0, 1, 2, 0,               // top row
  };
  EXPECT_EQ(file, expected);
  BmpResult back = DecodeBmp(file, 100);
  ASSERT_TRUE(std::holds_alternative<OwnedPicture>(back));
  EXPECT_EQ(std::get<OwnedPicture>(back).pixels,
            (std::vector<std::uint32_t>{0x000000, 0xFF8000, 0x0080FF, 0x0080FF, 0x0080FF, 0xFF8000}));
}

TEST(BmpWriter, RefusesWhatItCannotWrite) {
  const std::array<std::uint32_t, 3> palette = {0, 1, 2};
  const std::array<std::uint8_t, 2> badIndex = {1, 3};
  EXPECT_TRUE(EncodeBmp8({badIndex.data(), 2, 1, 2, palette}).empty());
  EXPECT_TRUE(EncodeBmp24({nullptr, 3, 2, 3}).empty());
  EXPECT_TRUE(EncodeBmp24({kPixels.data(), 0, 2, 3}).empty());
  EXPECT_TRUE(EncodeBmp24({kPixels.data(), 3, 2, 2}).empty());  // stride below width
  EXPECT_TRUE(EncodeBmp24({kPixels.data(), 40000, 1, 40000}).empty());
  lumadex::testing::TempDir dir;
  EXPECT_FALSE(WriteBmpFile(dir.file("never.bmp"), PixelView{nullptr, 1, 1, 1}));
  EXPECT_FALSE(std::filesystem::exists(dir.file("never.bmp")));
  ASSERT_TRUE(WriteBmpFile(dir.file("sub/ok.bmp"), PixelView{kPixels.data(), 3, 2, 3}));
  BmpResult back = ReadBmpFile(dir.file("sub/ok.bmp"), 100);
  ASSERT_TRUE(std::holds_alternative<OwnedPicture>(back));
  EXPECT_EQ(std::get<OwnedPicture>(back).pixels[5], 0x102030u);
}

Bytes patched(Bytes b, std::size_t at, std::initializer_list<std::uint8_t> v) {
  std::copy(v.begin(), v.end(), b.begin() + at);
  return b;
}

TEST(BmpReader, ReadsTopDownAnd32BitRows) {
  // 1 × 2, 32 bits, top-down (negative height): rows are stored top first.
  Bytes file = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0,
                0xFE, 0xFF, 0xFF, 0xFF,  // height -2
                1, 0, 32, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0x03, 0x02, 0x01, 0xEE,  // top pixel: 0x010203
                0x06, 0x05, 0x04, 0xEE};
  BmpResult back = DecodeBmp(file, 100);
  ASSERT_TRUE(std::holds_alternative<OwnedPicture>(back));
  EXPECT_EQ(std::get<OwnedPicture>(back).pixels, (std::vector<std::uint32_t>{0x010203, 0x040506}));
}

TEST(BmpReader, RefusesDamagedAndForeignFiles) {
  const Bytes good = EncodeBmp24({kPixels.data(), 3, 2, 3});
  struct Row {
    const char* name;
    Bytes file;
    BmpError expected;
    std::size_t maxPixels = 100;
  };
  const Row rows[] = {
      {"NotBm", patched(good, 0, {'P', 'K'}), BmpError::Malformed},
      {"RunLengthCoded", patched(good, 30, {1}), BmpError::Unsupported},
      {"FourBit", patched(good, 28, {4}), BmpError::Unsupported},
      {"ZeroWidth", patched(good, 18, {0}), BmpError::Malformed},
      {"TwoPlanes", patched(good, 26, {2}), BmpError::Malformed},
      {"PixelsPastEnd", patched(good, 10, {60}), BmpError::Malformed},
      {"HugeInfoHeader", patched(good, 14, {0xFF, 0xFF, 0xFF, 0x7F}), BmpError::Malformed},
      {"AboveCallerLimit", good, BmpError::TooLarge, 5},
      {"Truncated", Bytes(good.begin(), good.end() - 1), BmpError::Malformed},
  };
  for (const Row& row : rows) {
    BmpResult r = DecodeBmp(row.file, row.maxPixels);
    ASSERT_TRUE(std::holds_alternative<BmpError>(r)) << row.name;
    EXPECT_EQ(std::get<BmpError>(r), row.expected) << row.name;
  }
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_TRUE(std::holds_alternative<BmpError>(DecodeBmp(std::span(good.data(), n), 100))) << n;
  EXPECT_EQ(std::get<BmpError>(ReadBmpFile("/nonexistent/ostrel32.bmp", 100)), BmpError::Unreadable);
}

}  // namespace
}  // namespace lumadex::platform
