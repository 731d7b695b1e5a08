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

// A format's expected decoder name, checked against the name of the decoder found by content,
// paired with the builder that writes its files.
struct Format {
  const char* name;
  Maker make;
};
constexpr Format kWebp{"webp", MakeWebp}, kAvif{"avif", MakeAvif}, kHeif{"heif", MakeHeifPlain},
    kJxl{"jxl", MakeJxl};

// Rows are brace-initialised in member order, so a row of three values leaves tolerance at 0, an
// exact match. PrintTo makes gtest print only the name, not the raw bytes of the struct.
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

// Only the orientation differs from Fixture(), so every orientation row is compared with the same
// pattern turned upright by ExpectedPicture.
ModernFixture Oriented(int orientation) {
  ModernFixture s = Fixture();
  s.orientation = orientation;
  return s;
}

// ExpectedPicture is built from the first frame, and the second is inverted, so a decoder that
// showed the second frame would not match.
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
  // Scales an 8-bit level to `bits` bits, rounding to nearest. For 10 bits, v(200) = (200 * 1023 +
  // 127) / 255 = 802; for 8 bits every level maps to itself, since 127 / 255 rounds down to 0.
  const auto v = [&](int v8) { return static_cast<std::uint16_t>((v8 * ((1 << bits) - 1) + 127) / 255); };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      s.pixels.push_back(x < 8 ? Rgba16{v(200), v(60), v(40), v(alpha ? 128 : 255)}
                               : Rgba16{v(30), v(90), v(220), v(255)});
  return s;
}

// Orientation 1 is covered by the plain rows, so the loop below adds 2 to 8 for each of WebP, AVIF
// and JPEG XL; HEIF has no orientation rows. Grey AVIF and the 10- and 12-bit JPEG XL rows pass a
// tolerance of 1, the HEIF rows 6.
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
  // Rows 2 to 13 and columns 2 to 5 and 10 to 13 keep two pixels clear of every edge and of the
  // seam between columns 7 and 8, where subsampled colour blends the halves. It stops at the first
  // pixel off by more than the tolerance in any channel and names it.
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

// The file is identified from its bytes alone. info must report the same size as the full decode
// before any pixels are compared.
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
  // HEIF rows are compared only inside the halves (see HalvesNear); the other rows are compared
  // pixel by pixel within the row's tolerance.
  if (c.format.make == kHeif.make)
    EXPECT_TRUE(HalvesNear(r.value(), want, c.tolerance));
  else
    EXPECT_TRUE(PixelsNear(r.value(), PixelsOf(want), c.tolerance));
  // Every fourth byte, from index 3, is the alpha of an RGBA pixel. ExpectedPicture blends alpha
  // over the grey box, so the decoder's output must be opaque everywhere, even in the alpha rows.
  for (std::size_t i = 3; i < r->pixels.size(); i += 4) ASSERT_EQ(r->pixels[i], 0xff);
}

// Test names come from each row's name, so every name must be unique and use only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, ModernDecodeTest, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return info.param.name; });

// The file also holds a thumbnail, and the decoded size must be the 16 x 16 of the primary image.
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
  // Orientation 1 is included here, so the unturned file is checked against libheif as well.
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
    // Asks libheif for 8-bit interleaved RGB: three bytes per pixel and no alpha. The samples can
    // then be compared directly with want's Rgb values.
    ASSERT_EQ(heif_decode_image(h, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code,
              heif_error_Ok);
    int stride = 0;
    const std::uint8_t* p = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
    ASSERT_EQ(heif_image_get_width(img, heif_channel_interleaved), want.width);
    ASSERT_EQ(heif_image_get_height(img, heif_channel_interleaved), want.height);
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x) {
        // Rows can be padded, so each row starts at a multiple of stride, not of width * 3.
        const std::uint8_t* q = p + y * stride + x * 3;
        EXPECT_EQ((Rgb{q[0], q[1], q[2]}), want.at(x, y)) << x << "," << y;
      }
    // Released in the reverse order of acquisition: image, then handle, then context.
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
  // The search stops 16 bytes before the end, so the writes at i + 8 to i + 15 stay inside the
  // file. Bytes i + 4 to i + 7 (version and flags) are left alone. Every place where four bytes
  // read "ispe" is rewritten, not only the first.
  for (std::size_t i = 0; i + 16 <= file.size(); ++i)
    if (std::equal(tag.begin(), tag.end(), file.begin() + static_cast<std::ptrdiff_t>(i))) {
      for (int k = 0; k < 4; ++k) {
        // Most significant byte first: k = 0 takes bits 24 to 31, so 30000 is written as 00 00 75
        // 30.
        file[i + 8 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(w >> (24 - 8 * k));
        file[i + 12 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(h >> (24 - 8 * k));
      }
    }
  return file;
}

// A lossless WebP whose header claims 16384 x 16384 pixels.
Bytes WebpBomb() {
  // Only header bits are changed; the rest of the builder's 5 x 3 lossless file stays as written.
  Bytes f = MakeWebp(Fixture());
  // RIFF(12) 'VP8L' size(4) signature 0x2f, then 14 bits width-1, 14 bits height-1.
  EXPECT_EQ(f[20], 0x2f);
  // VP8L packs its fields least significant bit first from byte 21. The 0xff bytes at 21 and 22
  // give the 14 one bits of width-1 (16383, width 16384) and the first 2 of height-1. Byte 23
  // gives 8 more, and byte 24's low nibble the last 4, so height-1 is also 16383. Byte 24's high
  // nibble, which holds the alpha bit and the version, is kept.
  f[21] = 0xff;
  f[22] = 0xff;
  f[23] = 0xff;
  f[24] = static_cast<std::uint8_t>((f[24] & 0xf0) | 0x0f);
  return f;
}

// A bare JPEG XL codestream whose size header claims 30000 x 30000 pixels
// and whose metadata are all defaults; nothing follows.
Bytes JxlBomb() {
  // Each bit is held as one int while the header is assembled, and put emits the least significant
  // bit of each field first.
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
  // The two leading bytes open a bare codestream, with no container around it.
  Bytes f{0xff, 0x0a};
  // Packs eight bits per byte, the first into bit 0. The 69 bits give nine bytes, the last padded
  // with zeros, so the file is 11 bytes before the padding below.
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    std::uint8_t b = 0;
    for (std::size_t k = 0; k < 8 && i + k < bits.size(); ++k) b |= static_cast<std::uint8_t>(bits[i + k] << k);
    f.push_back(b);
  }
  // 32 zero bytes follow the header, making the file 43 bytes; its failure case expects kNoMemory
  // rather than kTruncated.
  f.resize(f.size() + 32, 0);
  return f;
}

// A HEIF file a fuzzer made, whose colour box libheif hands out and refuses
// at once: the picture decodes without it, and the box is freed (it once
// leaked, which the sanitizer runs see).
Bytes HeifWithARefusedColourBox() {
  return Bytes{
      0x00, 0x00, 0x00, 0x20, 0x66, 0x74, 0x79, 0x70, 0x61, 0x76, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x02, 0x9f, 0x69, 0x66, 0x6d, 0x69, 0x66, 0x31, 0x6d, 0x69, 0x61, 0x46, 0x4d, 0x41, 0x31, 0x41,
      0x00, 0x00, 0x01, 0x8d, 0x6d, 0x65, 0x74, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28,
      0x68, 0x64, 0x6c, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0x69, 0x63, 0x74,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6c, 0x69, 0x62, 0x61,
      0x76, 0x69, 0x66, 0x00, 0x00, 0x00, 0x00, 0x0e, 0x70, 0x69, 0x74, 0x6d, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x2c, 0x69, 0x6c, 0x6f, 0x63, 0x00, 0x00, 0x00, 0x00, 0x44, 0x00,
      0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xe0, 0x00, 0x00, 0x00, 0xbf,
      0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xb5, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00,
      0x00, 0x42, 0x69, 0x69, 0x6e, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x1a,
      0x69, 0x6e, 0x66, 0x65, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x61, 0x76, 0x30, 0x31,
      0x43, 0x6f, 0x6c, 0x6f, 0x72, 0x00, 0x00, 0x00, 0x00, 0x1a, 0x69, 0x6e, 0x66, 0x65, 0x02, 0x00,
      0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x61, 0x76, 0x30, 0x31, 0x41, 0x6c, 0x70, 0x68, 0x61, 0x00,
      0x00, 0x00, 0x00, 0x1a, 0x69, 0x72, 0x65, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0e,
      0x61, 0x75, 0x78, 0x6c, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xc3, 0x69, 0x70,
      0x72, 0x70, 0x00, 0x00, 0x00, 0x9d, 0x69, 0x70, 0x63, 0x6f, 0x00, 0x00, 0x00, 0x14, 0x69, 0x73,
      0x70, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00,
      0x00, 0x10, 0x70, 0x69, 0x78, 0x69, 0x00, 0x00, 0x00, 0x00, 0x03, 0x08, 0x08, 0x08, 0x00, 0x00,
      0x00, 0x0c, 0x61, 0x76, 0x31, 0x43, 0x81, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x13, 0x63, 0x6f,
      0x6c, 0x72, 0x6e, 0x63, 0x6c, 0x78, 0x00, 0x02, 0x00, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0x00,
      0x0e, 0x70, 0x69, 0x78, 0x69, 0x00, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x0c, 0x61,
      0x76, 0x31, 0x43, 0x81, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x38, 0x61, 0x75, 0x78, 0x43, 0x00,
      0x00, 0x00, 0x00, 0x75, 0x72, 0x6e, 0x3a, 0x6d, 0x70, 0x65, 0x67, 0x3a, 0x6d, 0x70, 0x65, 0x67,
      0x42, 0x3a, 0x63, 0x69, 0x63, 0x70, 0x3a, 0x73, 0x79, 0x73, 0x74, 0x65, 0x6d, 0x73, 0x3a, 0x61,
      0x75, 0x78, 0x69, 0x6c, 0x69, 0x61, 0x72, 0x79, 0x3a, 0x61, 0x6c, 0x70, 0x68, 0x61, 0x00, 0x00,
      0x00, 0x00, 0x1e, 0x69, 0x70, 0x6d, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
      0x01, 0x04, 0x01, 0x02, 0x83, 0x04, 0x00, 0x02, 0x04, 0x01, 0x05, 0x86, 0x07, 0x00, 0x00, 0x00,
      0xf2, 0x6d, 0x64, 0x61, 0x74, 0x12, 0x00, 0x0a, 0x05, 0x18, 0x08, 0xac, 0x61, 0x50, 0x32, 0x20,
      0x10, 0x00, 0x4e, 0xf4, 0x4f, 0xff, 0xff, 0x08, 0x09, 0x68, 0x6f, 0x2d, 0x54, 0x2b, 0xd4, 0x2c,
      0x51, 0x74, 0x5d, 0x17, 0x45, 0xd1, 0x55, 0x0b, 0x14, 0x5d, 0x17, 0x45, 0xd1, 0x74, 0x5d, 0x4c,
      0x12, 0x00, 0x0a, 0x08, 0x38, 0x08, 0xac, 0x61, 0x02, 0x02, 0x00, 0x90, 0x32, 0xb0, 0x01, 0x10,
      0x00, 0x00, 0x00, 0x8a, 0xec, 0x93, 0x71, 0x9d, 0x7d, 0xde, 0xb0, 0x3e, 0x70, 0x0b, 0xf4, 0xae,
      0x07, 0x27, 0xff, 0xff, 0xe2, 0xc9, 0xf4, 0x25, 0xf1, 0x79, 0x02, 0x37, 0x7c, 0x00, 0xfd, 0xdf,
      0x54, 0xb7, 0x83, 0x61, 0x6d, 0x8b, 0xde, 0x0d, 0xe0, 0xdd, 0xf0, 0x1e, 0x01, 0xe4, 0x7b, 0xe4,
      0x61, 0xc9, 0xc0, 0x36, 0x2d, 0x3d, 0x6b, 0x7e, 0x17, 0x0a, 0xf9, 0x63, 0x7c, 0x62, 0x5f, 0x9d,
      0x64, 0xe3, 0xc7, 0x7a, 0xf6, 0xe9, 0x8a, 0xb4, 0xd1, 0xd3, 0xfc, 0x43, 0x0d, 0x80, 0x93, 0x6b,
      0xfc, 0x4f, 0xf1, 0x3f, 0x06, 0xf9, 0xbb, 0x84, 0x5c, 0x08, 0xdb, 0xee, 0x47, 0x5a, 0xcd, 0x1e,
      0xc6, 0xaf, 0x51, 0x07, 0x2e, 0x1e, 0x7d, 0xa1, 0x07, 0xfe, 0xf5, 0xca, 0x01, 0xdd, 0x3e, 0xf3,
      0x83, 0x01, 0x39, 0x23, 0x60, 0x7f, 0xff, 0xff, 0xfa, 0xce, 0xe0, 0x7c, 0x22, 0x47, 0x73, 0x37,
      0x33, 0x74, 0x67, 0x1c, 0xb9, 0x0c, 0x36, 0x9f, 0xdc, 0xcd, 0xcc, 0x6e, 0x42, 0xe4, 0x9c, 0xcd,
      0xd5, 0x4a, 0x36, 0xd3, 0xf6, 0x09, 0xa1, 0xc9, 0x04, 0x9b, 0x6a, 0xc4, 0xe8, 0x7c, 0xc6, 0xb7,
      0x55, 0x6b, 0x1d, 0x99, 0x30, 0xec, 0xc8, 0x62, 0x94, 0x98, 0x5c, 0xb9, 0xc7, 0x9c, 0x70,
  };
}

// Keeps the first size / 2 bytes, rounded down, so a 1001-byte file keeps 500. Each format's
// truncation case uses it and expects kTruncated.
Bytes Half(Bytes f) {
  f.resize(f.size() / 2);
  return f;
}

// `file` is a generator, so each row builds its bytes only when its test body runs. `decode` calls
// the format's own decoder directly, not the by-content lookup.
struct FailCase {
  std::string name;
  friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
  std::function<Bytes()> file;
  DecodeResult (*decode)(std::span<const std::uint8_t>, const Limits&, const DecodeProgress&);
  ImageError error;
};

class ModernFailTest : public ::testing::TestWithParam<FailCase> {};

// Only the error code is checked: the specific ImageError tells a truncated file from an oversized
// one.
TEST_P(ModernFailTest, FailsWithTheSpecificError) {
  const Bytes f = GetParam().file();
  DecodeResult r = GetParam().decode(f, Limits{}, {});
  EXPECT_EQ(r.error(), GetParam().error);
}

// 30000 x 30000 is 900 million pixels and is expected to fail with kNoMemory. 40000 x 1 has few
// pixels but one long side and expects kBadSize instead, so the side check and the area check each
// have their own row.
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

// The byte table is used as it stands. Decoding must succeed, and any positive size passes.
TEST(HeifDecode, AColourBoxLibheifRefusesIsLeftOut) {
  const Bytes f = HeifWithARefusedColourBox();
  DecodeResult r = DecodeHeif(f, Limits{}, {});
  ASSERT_TRUE(r.ok()) << r.errorNumber();
  EXPECT_GT(r->width, 0);
  EXPECT_GT(r->height, 0);
}

// WithIspe changes bytes in place and never grows the file, so the AVIF bomb is exactly as large
// as the builder's 5 x 3 file; JxlBomb is 43 bytes.
TEST(ModernDecode, SizeBombsAreSmall) {
  EXPECT_LT(WebpBomb().size(), 1024u);
  EXPECT_LT(JxlBomb().size(), 1024u);
  EXPECT_LT(WithIspe(MakeAvif(Fixture()), 30000, 30000).size(), 1024u);
}

// A callback that says stop breaks every decode off.
class ModernBreakOffTest : public ::testing::TestWithParam<Format> {};

// The first call returns true (calls becomes 1) and the second false (calls becomes 2). calls
// staying at 2 shows the decoder made no call after being told to stop. HEIF gets Halves, as in
// the other HEIF tests.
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

// param.name is a const char*, turned into the std::string the name generator must return.
INSTANTIATE_TEST_SUITE_P(Formats, ModernBreakOffTest, ::testing::Values(kWebp, kAvif, kHeif, kJxl),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumadex::imaging
