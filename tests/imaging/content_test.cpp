// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/decode_by_content.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imaging/builders.h"
#include "imaging/colors.h"
#include "imaging/errors.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

// format is both the expected decoder name and what PrintTo shows for the case instead of the
// file's bytes.
struct Sample {
  std::string format;
  friend void PrintTo(const Sample& c, std::ostream* os) { *os << c.format; }
  Bytes file;
};

// One picture of each format, one pixel wide and sixty rows high, so that a
// callback every 25 rows comes twice.
std::vector<Sample> TallSamples() {
  // Every row is one red pixel: BMP rows in blue-green-red order padded to four bytes, RLE8 codes
  // of one pixel of index 1 then an end of line, and TGA pixels in blue-green-red order.
  Bytes bmpRows, rleCodes, tgaPixels;
  for (int y = 0; y < 60; ++y) {
    bmpRows.insert(bmpRows.end(), {0, 0, 255, 0});
    rleCodes.insert(rleCodes.end(), {1, 1, 0, 0});
    tgaPixels.insert(tgaPixels.end(), {0, 0, 255});
  }
  return {
      {"bmp", MakeBmp({.width = 1, .height = 60, .pixels = bmpRows})},
      {"bmp", MakeBmp({.width = 1, .height = 60, .bits = 8, .compression = 1, .palette = {K, R},
                       .pixels = rleCodes})},
      {"pcx", MakePcx({.width = 1, .height = 60, .data = Bytes(120, 1), .vgaPalette = {K, R}})},
      {"tga", MakeTga({.width = 1, .height = 60, .data = tgaPixels})},
  };
}

class ByContent : public ::testing::TestWithParam<Sample> {};

TEST_P(ByContent, PicksTheDecoderByItsProbe) {
  const Sample& s = GetParam();
  const ContentDecoder* d = FindContentDecoder(s.file);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name, s.format);
  auto img = DecodeByContent(s.file, Limits{});
  ASSERT_TRUE(img.ok()) << img.errorNumber();
  // Every row is red, so the bottom row checks that all sixty rows were decoded.
  EXPECT_EQ(img->at(0, 59), R);
  auto info = ReadInfoByContent(s.file, Limits{});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->height, 60);
}

TEST_P(ByContent, CallsBackEveryCallbackLinesRows) {
  std::vector<int> calls;
  DecodeProgress p{[&](int rows) { calls.push_back(rows); return true; }, 25};
  ASSERT_TRUE(DecodeByContent(GetParam().file, Limits{}, p).ok());
  // Sixty rows with an interval of 25 call back after rows 25 and 50; the last ten rows bring no
  // call.
  EXPECT_EQ(calls, (std::vector<int>{25, 50}));
}

TEST_P(ByContent, ACallbackThatSaysStopBreaksTheDecodeOff) {
  int calls = 0;
  DecodeProgress p{[&](int) { ++calls; return false; }, 25};
  auto img = DecodeByContent(GetParam().file, Limits{}, p);
  EXPECT_EQ(img.error(), ImageError::kBrokenOff);
  EXPECT_TRUE(IsBrokenOff(img.errorNumber()));
  // The first call says stop, before row 50, so there is no second call.
  EXPECT_EQ(calls, 1);
}

// The index keeps the names apart where formats repeat: bmp0, bmp1, pcx2, tga3.
INSTANTIATE_TEST_SUITE_P(Formats, ByContent, ::testing::ValuesIn(TallSamples()),
                         [](const auto& i) { return i.param.format + std::to_string(i.index); });

TEST(ByContentErrors, OnlyTheBreakOffIsBrokenOff) {
  EXPECT_TRUE(IsBrokenOff(20166));
  for (ImageError e : {ImageError::kCorrupt, ImageError::kNoMemory, ImageError::kTruncated,
                       ImageError::kUnknownFormat, ImageError::kBadSize})
    EXPECT_FALSE(IsBrokenOff(ErrorNumber(e)));
}

TEST(ByContentErrors, UnrecognisedContentIsUnknownFormat) {
  const std::string ilbm = "FORM1234ILBMBMHD and the rest of a picture";
  // IFF picture content that no probe accepts, and empty input, both report kUnknownFormat.
  EXPECT_EQ(DecodeByContent(Bytes(ilbm.begin(), ilbm.end()), Limits{}).error(),
            ImageError::kUnknownFormat);
  EXPECT_EQ(DecodeByContent(Bytes{}, Limits{}).error(), ImageError::kUnknownFormat);
}

TEST(ByContentErrors, ASignedFileKeepsItsOwnDecodersError) {
  Bytes bmp = MakeBmp({});
  // Offset 14 holds the info header size; the file still starts with the bitmap signature, so the
  // bitmap decoder takes it and its kCorrupt comes back rather than kUnknownFormat.
  bmp[14] = 20;  // an info header size no bitmap has
  EXPECT_EQ(DecodeByContent(bmp, Limits{}).error(), ImageError::kCorrupt);
}

}  // namespace
}  // namespace lumadex::imaging
