// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/store.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "imaging/bmp.h"
#include "imaging/ico.h"
#include "imaging/jpeg.h"
#include "imaging/lib_builders.h"
#include "imaging/lib_test_support.h"
#include "imaging/picture_size.h"
#include "imaging/png.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders and colours

Image Picture(int w, int h, const std::vector<Rgb>& px) {
  Image img = AllocateImage(ImageInfo{w, h, 24}).value();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      PutPixel(img.row(y) + x * Image::kBytesPerPixel, px[static_cast<std::size_t>(y * w + x)]);
  return img;
}

TEST(StoreBmp, WritesABottomUpTwentyFourBitFileWithPaddedRows) {
  // Three pixels a row: nine bytes, padded to twelve.
  Image img = Picture(3, 2, {R, G, B, W, K, Y});
  auto file = StoreBmp(img);
  ASSERT_TRUE(file.ok());
  const Bytes& f = file.value();
  ASSERT_EQ(f.size(), 54u + 2 * 12);
  ByteReader r(f);
  EXPECT_EQ(r.u8(), 'B');
  EXPECT_EQ(r.u8(), 'M');
  EXPECT_EQ(r.u32le(), f.size());
  r.seek(10);
  EXPECT_EQ(r.u32le(), 54u);  // pixels right after the headers
  EXPECT_EQ(r.u32le(), 40u);
  EXPECT_EQ(r.i32le(), 3);
  EXPECT_EQ(r.i32le(), 2);    // positive: bottom row first
  EXPECT_EQ(r.u16le(), 1);
  EXPECT_EQ(r.u16le(), 24);
  EXPECT_EQ(r.u32le(), 0u);   // uncompressed
  // First stored row is the bottom one: W, K, Y as B, G, R, then padding.
  EXPECT_EQ(Bytes(f.begin() + 54, f.begin() + 66),
            (Bytes{255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0}));
  auto back = DecodeBmp(f, Limits{});
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(PixelsOf(back.value()), (std::vector<Rgb>{R, G, B, W, K, Y}));
}

TEST(StoreJpeg, DecodesBackToThePicture) {
  std::vector<Rgb> px = Blocks(2, {R, G, B, W});
  auto file = StoreJpeg(Picture(16, 16, px), 95);
  ASSERT_TRUE(file.ok());
  auto back = DecodeJpeg(file.value(), Limits{});
  ASSERT_TRUE(back.ok());
  // Written with the codec's default 2 x 2 chroma subsampling: colour edges
  // blur a little, block centres stay.
  EXPECT_EQ(back->width, 16);
  auto near = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24; };
  EXPECT_TRUE(near(back->at(3, 3), R));
  EXPECT_TRUE(near(back->at(12, 3), G));
  EXPECT_TRUE(near(back->at(3, 12), B));
  EXPECT_TRUE(near(back->at(12, 12), W));
}

TEST(StoreJpeg, LowerQualityGivesASmallerFile) {
  std::vector<Rgb> px;
  for (int i = 0; i < 64 * 64; ++i)
    px.push_back(Rgb{std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(i / 16)});
  Image img = Picture(64, 64, px);
  auto high = StoreJpeg(img, 95), low = StoreJpeg(img, 10);
  ASSERT_TRUE(high.ok() && low.ok());
  EXPECT_LT(low->size(), high->size());
}

// The lossless writers give back exactly the picture through the program's
// own readers: odd widths (PNG rows are not padded, icon masks are), the
// colour order, and the icon's bottom-up rows with its doubled height.
TEST(StoreLossless, DecodesBackToTheSamePixels) {
  struct Case {
    const char* name;
    Result<FileBytes> (*store)(const Image&);
    DecodeResult (*decode)(std::span<const std::uint8_t>, const Limits&);
  };
  const Case cases[] = {
      {"png", StorePng, [](std::span<const std::uint8_t> d, const Limits& l) { return DecodePng(d, l); }},
      {"ico", StoreIco, [](std::span<const std::uint8_t> d, const Limits& l) { return DecodeIco(d, l); }},
  };
  std::vector<Rgb> px;
  for (int i = 0; i < 33 * 5; ++i)
    px.push_back(Rgb{std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 3 + 1)});
  const Image img = Picture(33, 5, px);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = c.store(img);
    ASSERT_TRUE(file.ok());
    auto back = c.decode(file.value(), Limits{});
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->width, 33);
    EXPECT_EQ(back->height, 5);
    EXPECT_EQ(PixelsOf(back.value()), px);
  }
}

TEST(Store, RefusesPicturesWithoutPixels) {
  Image empty;
  EXPECT_EQ(StoreJpeg(empty, 90).error(), ImageError::kWriteFailed);
  EXPECT_EQ(StoreBmp(empty).error(), ImageError::kWriteFailed);
  Image lying = Picture(2, 2, {R, G, B, W});
  lying.height = 3;  // claims a row it does not have
  EXPECT_EQ(StoreJpeg(lying, 90).error(), ImageError::kWriteFailed);
  EXPECT_EQ(StoreBmp(lying).error(), ImageError::kWriteFailed);
  for (auto store : {StorePng, StoreIco}) {
    EXPECT_EQ(store(empty).error(), ImageError::kWriteFailed);
    EXPECT_EQ(store(lying).error(), ImageError::kWriteFailed);
  }
  EXPECT_EQ(StoreIco(Picture(257, 1, std::vector<Rgb>(257, R))).error(), ImageError::kWriteFailed);
}

}  // namespace
}  // namespace lumadex::imaging
