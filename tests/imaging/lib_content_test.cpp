// SPDX-License-Identifier: GPL-3.0-or-later
//
// The library-backed formats behind the one decoder contract: found by
// content, calling back every callbackLines rows, broken off on request.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imaging/colors.h"
#include "imaging/decode_by_content.h"
#include "imaging/lib_builders.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

// PrintTo makes gtest name a failing parameter by its format instead of dumping the file bytes.
struct Sample {
  std::string format;
  friend void PrintTo(const Sample& c, std::ostream* os) { *os << c.format; }
  Bytes file;
};

// One picture of each format, eight pixels wide and sixty rows high, the
// last row red, so that a callback every 25 rows comes twice.
std::vector<Sample> TallSamples() {
  const int w = 8, h = 64;  // JPEG: whole blocks; 60 rows are used below
  // JPEG gets 64 rows with the last 8, one whole block row, red. The other formats are built at 60
  // rows with only row 59 red.
  std::vector<Rgb> px(static_cast<std::size_t>(w * h), W);
  for (int y = 56; y < 64; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y * w + x)] = R;
  Bytes rgb60, grey60Indices;
  std::vector<Bytes> pngRows;
  for (int y = 0; y < 60; ++y) {
    Bytes row;
    for (int x = 0; x < w; ++x) {
      Rgb c = y == 59 ? R : W;
      row.insert(row.end(), {c.r, c.g, c.b});
      // Index 1 is R in the GIF's two-colour map {W, R}, so only row 59 is red there as well.
      grey60Indices.push_back(y == 59 ? 1 : 0);
    }
    rgb60.insert(rgb60.end(), row.begin(), row.end());
    pngRows.push_back(row);
  }
  return {
      {"jpeg", MakeJpeg({.width = w, .height = h, .pixels = px})},
      {"png", MakePng({.width = w, .height = 60, .rows = pngRows})},
      {"gif", MakeGif({.screenWidth = w, .screenHeight = 60, .globalMap = {W, R}, .width = w,
                       .height = 60, .indices = grey60Indices})},
      {"tiff", MakeTiff({.width = w, .height = 60, .compression = 5, .rowsPerStrip = 7, .data = rgb60})},
  };
}

class LibByContent : public ::testing::TestWithParam<Sample> {};

TEST_P(LibByContent, PicksTheDecoderByItsSignature) {
  const Sample& s = GetParam();
  const ContentDecoder* d = FindContentDecoder(s.file);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name, s.format);
  auto img = DecodeByContent(s.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  // Checks that the bottom-left pixel is red, with slack for lossy JPEG.
  Rgb last = img->at(0, img->height - 1);
  EXPECT_GT(last.r, 240);
  EXPECT_LT(last.g, 16);
}

TEST_P(LibByContent, CallsBackEveryCallbackLinesRows) {
  std::vector<int> calls;
  // Pictures of 60 or 64 rows pass rows 25 and 50 but never reach 75, so exactly two calls are
  // expected.
  DecodeProgress p{[&](int rows) { calls.push_back(rows); return true; }, 25};
  ASSERT_TRUE(DecodeByContent(GetParam().file, Limits{}, p).ok());
  EXPECT_EQ(calls, (std::vector<int>{25, 50}));
}

TEST_P(LibByContent, ACallbackThatSaysStopBreaksTheDecodeOff) {
  int calls = 0;
  // The callback refuses at its first call, after 25 rows, so the decoder must stop there and
  // report kBrokenOff rather than finish.
  DecodeProgress p{[&](int) { ++calls; return false; }, 25};
  auto img = DecodeByContent(GetParam().file, Limits{}, p);
  EXPECT_EQ(img.error(), ImageError::kBrokenOff);
  EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, LibByContent, ::testing::ValuesIn(TallSamples()),
                         [](const auto& i) { return i.param.format; });

TEST(LibByContentProbe, TiffInEitherByteOrderAndGifInEitherVersion) {
  // The big-endian TIFF header ("MM", 42) must be recognised. Both the GIF 87a signature and the
  // 89a one used by the builders are accepted, while any other GIF version string is refused.
  EXPECT_EQ(std::string(FindContentDecoder(Bytes{'M', 'M', 0, 42, 0, 0, 0, 8})->name), "tiff");
  EXPECT_EQ(std::string(FindContentDecoder(Bytes{'G', 'I', 'F', '8', '7', 'a', 1, 0})->name), "gif");
  EXPECT_EQ(FindContentDecoder(Bytes{'G', 'I', 'F', '8', '8', 'a', 1, 0}), nullptr);
}

TEST(LibByContentProbe, ExtraDecodersComeBeforeTheFormatsWithoutSignature) {
  // An extra decoder that accepts any bytes. A PNG must still go to the signature match first,
  // while forty zero bytes match no signature and reach the extra decoder.
  static const ContentDecoder kAll[] = {
      {"everything", [](std::span<const std::uint8_t>) { return true; }, nullptr, nullptr}};
  const Bytes png = MakePng({.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}});
  EXPECT_EQ(std::string(FindContentDecoder(png, kAll)->name), "png");
  const Bytes tgaLike(40, 0);
  EXPECT_EQ(std::string(FindContentDecoder(tgaLike, kAll)->name), "everything");
}

}  // namespace
}  // namespace lumadex::imaging
