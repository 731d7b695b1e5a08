// SPDX-License-Identifier: GPL-3.0-or-later
//
// WebP, AVIF, HEIF and JPEG XL: files written by each format's own encoder
// decode to the expected picture (pixel for pixel where the encoder is
// lossless), found by content; damaged and oversized files fail with their
// specific error.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <functional>
#include <ostream>
#include <string>

#include "imaging/avif.h"
#include "imaging/decode_by_content.h"
#include "imaging/heif.h"
#include "imaging/jxl.h"
#include "imaging/lib_test_support.h"
#include "imaging/modern_builders.h"
#include "imaging/webp.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders

using Maker = Bytes (*)(const ModernFixture&);

Bytes MakeHeifPlain(const ModernFixture& s) { return MakeHeif(s); }

struct Format {
  const char* name;
  Maker make;
};
constexpr Format kWebp{"webp", MakeWebp}, kAvif{"avif", MakeAvif}, kHeif{"heif", MakeHeifPlain},
    kJxl{"jxl", MakeJxl};

struct DecodeCase {
  std::string name;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
  Format format;
  ModernFixture fixture;
  int tolerance = 0;
};

ModernFixture Fixture(int bits = 8, bool alpha = false, bool grey = false) {
  ModernFixture s;
  s.width = 5;
  s.height = 3;
  s.bits = bits;
  s.alpha = alpha;
  s.grey = grey;
  s.pixels = TestPattern(s.width, s.height, bits, alpha, grey);
  return s;
}

ModernFixture Oriented(int orientation) {
  ModernFixture s = Fixture();
  s.orientation = orientation;
  return s;
}

ModernFixture Animated() {
  ModernFixture s = Fixture();
  s.frames = 2;
  return s;
}

// HEVC in HEIF is lossy with subsampled colour: a picture of one colour
// per half comes back within a few levels away from the seam.
ModernFixture Halves(int bits, bool alpha) {
  ModernFixture s;
  s.width = 16;
  s.height = 16;
  s.bits = bits;
  s.alpha = alpha;
  s.lossless = false;
  const auto v = [&](int v8) { return static_cast<std::uint16_t>((v8 * ((1 << bits) - 1) + 127) / 255); };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      s.pixels.push_back(x < 8 ? Rgba16{v(200), v(60), v(40), v(alpha ? 128 : 255)}
                               : Rgba16{v(30), v(90), v(220), v(255)});
  return s;
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> rows = {
      {"WebpPlain", kWebp, Fixture()},
      {"WebpAlpha", kWebp, Fixture(8, true)},
      {"WebpAnimatedShowsFirstFrame", kWebp, Animated()},
      {"AvifPlain", kAvif, Fixture()},
      {"AvifAlpha", kAvif, Fixture(8, true)},
      {"AvifGrey", kAvif, Fixture(8, false, true), 1},
      {"Avif10Bit", kAvif, Fixture(10)},
      {"Avif12BitAlpha", kAvif, Fixture(12, true)},
      {"AvifAnimatedShowsFirstFrame", kAvif, Animated()},
      {"HeifPlain", kHeif, Halves(8, false), 6},
      {"HeifAlpha", kHeif, Halves(8, true), 6},
      {"Heif10Bit", kHeif, Halves(10, false), 6},
      {"JxlPlain", kJxl, Fixture()},
      {"JxlAlpha", kJxl, Fixture(8, true)},
      {"JxlGrey", kJxl, Fixture(8, false, true)},
      {"Jxl10Bit", kJxl, Fixture(10), 1},
      {"Jxl12BitAlpha", kJxl, Fixture(12, true), 1},
      {"JxlAnimatedShowsFirstFrame", kJxl, Animated()},
  };
  for (int o = 2; o <= 8; ++o) {
    rows.push_back({"WebpExifOrientation" + std::to_string(o), kWebp, Oriented(o)});
    rows.push_back({"AvifIrotImirOrientation" + std::to_string(o), kAvif, Oriented(o)});
    rows.push_back({"JxlOrientation" + std::to_string(o), kJxl, Oriented(o)});
  }
  return rows;
}

// HEIF's lossy halves are compared away from the seam and the edges.
::testing::AssertionResult HalvesNear(const Image& got, const Image& want, int tolerance) {
  for (int y = 2; y < 14; ++y)
    for (int x : {2, 3, 4, 5, 10, 11, 12, 13}) {
      const Rgb a = got.at(x, y), b = want.at(x, y);
      if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance)
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is {" << int(a.r) << ","
                                             << int(a.g) << "," << int(a.b) << "}, expected {" << int(b.r) << ","
                                             << int(b.g) << "," << int(b.b) << "}";
    }
  return ::testing::AssertionSuccess();
}

class ModernDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ModernDecodeTest, DecodesToTheExpectedPicture) {
  const DecodeCase& c = GetParam();
  const Bytes file = c.format.make(c.fixture);
  const ContentDecoder* d = FindContentDecoder(file);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, c.format.name);
  const Image want = ExpectedPicture(c.fixture);
  InfoResult info = d->info(file, Limits{});
  ASSERT_TRUE(info) << info.errorNumber();
  EXPECT_EQ(info->width, want.width);
  EXPECT_EQ(info->height, want.height);
  DecodeResult r = d->decode(file, Limits{}, {});
  ASSERT_TRUE(r) << r.errorNumber();
  ASSERT_EQ(r->width, want.width);
  ASSERT_EQ(r->height, want.height);
  if (c.format.make == kHeif.make)
    EXPECT_TRUE(HalvesNear(r.value(), want, c.tolerance));
  else
    EXPECT_TRUE(PixelsNear(r.value(), PixelsOf(want), c.tolerance));
  for (std::size_t i = 3; i < r->pixels.size(); i += 4) ASSERT_EQ(r->pixels[i], 0xff);
}

INSTANTIATE_TEST_SUITE_P(Files, ModernDecodeTest, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return info.param.name; });

TEST(HeifDecode, ShowsThePrimaryImageNotItsThumbnail) {
  const ModernFixture s = Halves(8, false);
  const Bytes file = MakeHeif(s, true);
  DecodeResult r = DecodeHeif(file, Limits{});
  ASSERT_TRUE(r) << r.errorNumber();
  EXPECT_EQ(r->width, 16);
  EXPECT_EQ(r->height, 16);
}

// libheif applies 'irot' and 'imir' itself: AVIF files written with the
// pair our table gives for each orientation must come out of libheif as
// the upright picture too, or the table is wrong.
TEST(AvifOrientation, TableAgreesWithLibheif) {
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    const ModernFixture s = Oriented(o);
    const Bytes file = MakeAvif(s);
    const Image want = ExpectedPicture(s);
    heif_context* ctx = heif_context_alloc();
    ASSERT_EQ(heif_context_read_from_memory_without_copy(ctx, file.data(), file.size(), nullptr).code,
              heif_error_Ok);
    heif_image_handle* h = nullptr;
    ASSERT_EQ(heif_context_get_primary_image_handle(ctx, &h).code, heif_error_Ok);
    heif_image* img = nullptr;
    ASSERT_EQ(heif_decode_image(h, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code,
              heif_error_Ok);
    int stride = 0;
    const std::uint8_t* p = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
    ASSERT_EQ(heif_image_get_width(img, heif_channel_interleaved), want.width);
    ASSERT_EQ(heif_image_get_height(img, heif_channel_interleaved), want.height);
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x) {
        const std::uint8_t* q = p + y * stride + x * 3;
        EXPECT_EQ((Rgb{q[0], q[1], q[2]}), want.at(x, y)) << x << "," << y;
      }
    heif_image_release(img);
    heif_image_handle_release(h);
    heif_context_free(ctx);
  }
}

// ---- Failures ----

// Writes a 32-bit big-endian value over the box payload after `box`'s
// version and flags (for 'ispe': width, then height).
Bytes WithIspe(Bytes file, std::uint32_t w, std::uint32_t h) {
  const std::string tag = "ispe";
  for (std::size_t i = 0; i + 16 <= file.size(); ++i)
    if (std::equal(tag.begin(), tag.end(), file.begin() + static_cast<std::ptrdiff_t>(i))) {
      for (int k = 0; k < 4; ++k) {
        file[i + 8 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(w >> (24 - 8 * k));
        file[i + 12 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(h >> (24 - 8 * k));
      }
    }
  return file;
}

// A lossless WebP whose header claims 16384 x 16384 pixels.
Bytes WebpBomb() {
  Bytes f = MakeWebp(Fixture());
  // RIFF(12) 'VP8L' size(4) signature 0x2f, then 14 bits width-1, 14 bits height-1.
  EXPECT_EQ(f[20], 0x2f);
  f[21] = 0xff;
  f[22] = 0xff;
  f[23] = 0xff;
  f[24] = static_cast<std::uint8_t>((f[24] & 0xf0) | 0x0f);
  return f;
}

// A bare JPEG XL codestream whose size header claims 30000 x 30000 pixels
// and whose metadata are all defaults; nothing follows.
Bytes JxlBomb() {
  std::vector<int> bits;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bits.push_back(static_cast<int>((v >> i) & 1));
  };
  put(0, 1);         // not the small size form
  put(3, 2);         // height-1 in 30 bits
  put(29999, 30);
  put(0, 3);         // no ratio: width follows
  put(3, 2);
  put(29999, 30);
  put(1, 1);         // image metadata: all default
  Bytes f{0xff, 0x0a};
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    std::uint8_t b = 0;
    for (std::size_t k = 0; k < 8 && i + k < bits.size(); ++k) b |= static_cast<std::uint8_t>(bits[i + k] << k);
    f.push_back(b);
  }
  f.resize(f.size() + 32, 0);
  return f;
}

Bytes Half(Bytes f) {
  f.resize(f.size() / 2);
  return f;
}

struct FailCase {
  std::string name;
  friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
  std::function<Bytes()> file;
  DecodeResult (*decode)(std::span<const std::uint8_t>, const Limits&, const DecodeProgress&);
  ImageError error;
};

class ModernFailTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(ModernFailTest, FailsWithTheSpecificError) {
  const Bytes f = GetParam().file();
  DecodeResult r = GetParam().decode(f, Limits{}, {});
  EXPECT_EQ(r.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModernFailTest,
    ::testing::Values(
        FailCase{"WebpTruncated", [] { return Half(MakeWebp(Fixture())); }, DecodeWebp, ImageError::kTruncated},
        FailCase{"WebpSizeBomb", WebpBomb, DecodeWebp, ImageError::kNoMemory},
        FailCase{"AvifTruncated", [] { return Half(MakeAvif(Fixture())); }, DecodeAvif, ImageError::kTruncated},
        FailCase{"AvifSizeBomb", [] { return WithIspe(MakeAvif(Fixture()), 30000, 30000); }, DecodeAvif,
                 ImageError::kNoMemory},
        FailCase{"AvifSideTooLong", [] { return WithIspe(MakeAvif(Fixture()), 40000, 1); }, DecodeAvif,
                 ImageError::kBadSize},
        FailCase{"HeifTruncated", [] { return Half(MakeHeif(Halves(8, false))); }, DecodeHeif,
                 ImageError::kTruncated},
        FailCase{"HeifSizeBomb", [] { return WithIspe(MakeHeif(Halves(8, false)), 30000, 30000); }, DecodeHeif,
                 ImageError::kNoMemory},
        FailCase{"JxlTruncated", [] { return Half(MakeJxl(Fixture())); }, DecodeJxl, ImageError::kTruncated},
        FailCase{"JxlSizeBomb", JxlBomb, DecodeJxl, ImageError::kNoMemory}),
    [](const auto& info) { return info.param.name; });

TEST(ModernDecode, SizeBombsAreSmall) {
  EXPECT_LT(WebpBomb().size(), 1024u);
  EXPECT_LT(JxlBomb().size(), 1024u);
  EXPECT_LT(WithIspe(MakeAvif(Fixture()), 30000, 30000).size(), 1024u);
}

// A callback that says stop breaks every decode off.
class ModernBreakOffTest : public ::testing::TestWithParam<Format> {};

TEST_P(ModernBreakOffTest, StopsWhenTheCallbackSaysSo) {
  const ModernFixture s = GetParam().make == kHeif.make ? Halves(8, false) : Fixture();
  const Bytes file = GetParam().make(s);
  int calls = 0;
  DecodeProgress p;
  p.callbackLines = 1;
  p.callback = [&](int) { return ++calls < 2; };
  DecodeResult r = DecodeByContent(file, Limits{}, p);
  EXPECT_EQ(r.error(), ImageError::kBrokenOff);
  EXPECT_EQ(calls, 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, ModernBreakOffTest, ::testing::Values(kWebp, kAvif, kHeif, kJxl),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumadex::imaging
