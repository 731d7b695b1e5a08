// SPDX-License-Identifier: GPL-3.0-or-later
//
// Pictures with an embedded ICC profile come out in sRGB: the decoded
// pixels equal lcms2's own transform of the stored ones within one level.
// A profile that cannot be read leaves the picture as stored.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "imaging/decode_by_content.h"
#include "imaging/lib_builders.h"
#include "imaging/lib_test_support.h"
#include "imaging/modern_builders.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders

// Uses lcms2's two calls: the first, with a null buffer, only sets n to the size, and the second
// writes n bytes. The profile is closed here, so the caller hands it over.
Bytes SavedProfile(cmsHPROFILE p) {
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  Bytes b(n);
  cmsSaveProfileToMem(p, b.data(), &n);
  cmsCloseProfile(p);
  return b;
}

// These wrap the support library's profile bytes as plain functions so they fit the profile
// pointer in the case tables.
Bytes AdobeRgb() { return AdobeRgbProfile(); }
Bytes DisplayP3() { return DisplayP3Profile(); }

// lcms2's own transform of the stored pixels to sRGB.
std::vector<Rgb> Reference(const ModernFixture& s) {
  // Opens the fixture's profile and builds a perceptual 8-bit RGB transform to lcms2's built-in
  // sRGB, then runs it one pixel at a time.
  cmsHPROFILE from = cmsOpenProfileFromMem(s.icc.data(), static_cast<cmsUInt32Number>(s.icc.size()));
  cmsHPROFILE to = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  std::vector<Rgb> out;
  for (const Rgba16& p : s.pixels) {
    // The static_cast keeps only the low byte of each 16-bit sample.
    const std::uint8_t in[3] = {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                                static_cast<std::uint8_t>(p.b)};
    std::uint8_t o[3];
    cmsDoTransform(t, in, o, 1);
    out.push_back(Rgb{o[0], o[1], o[2]});
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(to);
  cmsCloseProfile(from);
  return out;
}

// The expected result when the profile cannot be opened: the samples narrowed the same way as in
// Reference, with no conversion.
std::vector<Rgb> Stored(const ModernFixture& s) {
  std::vector<Rgb> out;
  for (const Rgba16& p : s.pixels)
    out.push_back(Rgb{static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g), static_cast<std::uint8_t>(p.b)});
  return out;
}

struct ColourCase {
  std::string name;
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
  // Builds one modern format from the fixture, which includes the icc bytes.
  Bytes (*make)(const ModernFixture&);
  Bytes (*profile)();
};

// Empty profile bytes, for the case that carries no profile.
Bytes NoProfile() { return {}; }
// Looks like a profile header at first, but nothing in it holds together.
Bytes Damaged() {
  // The four bytes set here are followed by 296 copies of one filler value.
  Bytes b(300, 0x5a);
  b[0] = 0;
  b[1] = 0;
  b[2] = 1;
  b[3] = 44;
  return b;
}

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

// An 8 by 4 pattern is written with the case's profile and decoded by content, so the probe picks
// the format.
TEST_P(ColourTest, ComesOutInSrgb) {
  ModernFixture s;
  s.width = 8;
  s.height = 4;
  s.pixels = TestPattern(s.width, s.height, 8, false, false);
  s.icc = GetParam().profile();
  const Bytes file = GetParam().make(s);
  DecodeResult r = DecodeByContent(file, Limits{});
  ASSERT_TRUE(r) << r.errorNumber();
  // The profile is opened here only to see whether lcms2 can read it. That alone chooses the
  // expectation: Reference when it can, and the stored pixels when it cannot. This way the
  // damaged-profile cases expect untouched pixels.
  cmsHPROFILE opened = cmsOpenProfileFromMem(s.icc.data(), static_cast<cmsUInt32Number>(s.icc.size()));
  const bool readable = opened != nullptr;
  if (opened) cmsCloseProfile(opened);
  const std::vector<Rgb> want = readable ? Reference(s) : Stored(s);
  const std::vector<Rgb> got = PixelsOf(r.value());
  ASSERT_EQ(got.size(), want.size());
  // Counts pixels whose expected value differs from the stored one. Each channel may differ from
  // the expected value by one level.
  int changed = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_LE(std::abs(got[i].r - want[i].r), 1) << i;
    EXPECT_LE(std::abs(got[i].g - want[i].g), 1) << i;
    EXPECT_LE(std::abs(got[i].b - want[i].b), 1) << i;
    if (!(want[i] == Stored(s)[i])) ++changed;
  }
  // The wide-gamut profiles must really move colours, or the test shows nothing.
  if (readable) {
    EXPECT_GT(changed, 0);
  }
}

// The lambda gives each of the nine instances the case's name.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ColourTest,
    ::testing::Values(ColourCase{"WebpAdobeRgb", MakeWebp, AdobeRgb}, ColourCase{"WebpDisplayP3", MakeWebp, DisplayP3},
                      ColourCase{"AvifAdobeRgb", MakeAvif, AdobeRgb}, ColourCase{"AvifDisplayP3", MakeAvif, DisplayP3},
                      ColourCase{"JxlAdobeRgb", MakeJxl, AdobeRgb}, ColourCase{"JxlDisplayP3", MakeJxl, DisplayP3},
                      ColourCase{"WebpNoProfile", MakeWebp, NoProfile},
                      ColourCase{"WebpDamagedProfileIgnored", MakeWebp, Damaged},
                      ColourCase{"AvifDamagedProfileIgnored", MakeAvif, Damaged}),
    [](const auto& info) { return info.param.name; });

// The classic formats: the same picture stored with a profile and without
// one. The decode with the profile must equal lcms2's transform of the
// decode without it (the JPEG codec's own losses are the same in both).
std::vector<Rgb> Transformed(const std::vector<Rgb>& stored, const Bytes& icc) {
  // The same transform as Reference, but it starts from already decoded 8-bit pixels and a profile
  // passed in.
  cmsHPROFILE from = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  cmsHPROFILE to = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  std::vector<Rgb> out;
  for (const Rgb& p : stored) {
    const std::uint8_t in[3] = {p.r, p.g, p.b};
    std::uint8_t o[3];
    cmsDoTransform(t, in, o, 1);
    out.push_back(Rgb{o[0], o[1], o[2]});
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(to);
  cmsCloseProfile(from);
  return out;
}

// The PNG, JPEG and TIFF builders all use these sides, so each file holds the same 32 pixels.
constexpr int kW = 8, kH = 4;

std::vector<Rgb> Colours() {
  std::vector<Rgb> out;
  for (const Rgba16& p : TestPattern(kW, kH, 8, false, false))
    out.push_back(Rgb{static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                      static_cast<std::uint8_t>(p.b)});
  return out;
}

// Interleaved RGB, three bytes per pixel in pixel order; the 8 by 4 picture gives 96 bytes.
Bytes Samples(const std::vector<Rgb>& px) {
  Bytes b;
  for (const Rgb& c : px) b.insert(b.end(), {c.r, c.g, c.b});
  return b;
}

Bytes PngWith(const Bytes& icc) {
  const Bytes all = Samples(Colours());
  std::vector<Bytes> rows;
  // Each row is kW * 3 = 24 bytes, so row y is the slice from y * 24 to (y + 1) * 24.
  for (int y = 0; y < kH; ++y) rows.emplace_back(all.begin() + y * kW * 3, all.begin() + (y + 1) * kW * 3);
  return MakePng({.width = kW, .height = kH, .rows = rows, .icc = icc});
}
Bytes JpegWith(const Bytes& icc) {
  return MakeJpeg({.width = kW, .height = kH, .pixels = Colours(), .icc = icc});
}
Bytes TiffWith(const Bytes& icc) {
  // All four rows go into one strip.
  return MakeTiff({.width = kW, .height = kH, .rowsPerStrip = kH, .data = Samples(Colours()), .icc = icc});
}

// lcms2's built-in sRGB profile, serialised so it can be embedded like any other.
Bytes SrgbItself() { return SavedProfile(cmsCreate_sRGBProfile()); }

struct ClassicCase {
  std::string name;
  friend void PrintTo(const ClassicCase& c, std::ostream* os) { *os << c.name; }
  Bytes (*make)(const Bytes&);
  Bytes (*profile)();
  // False where the decode with the profile must equal the decode without it exactly.
  bool converts;
};

class ClassicColourTest : public ::testing::TestWithParam<ClassicCase> {};

TEST_P(ClassicColourTest, ComesOutInSrgb) {
  const ClassicCase& c = GetParam();
  const Bytes icc = c.profile();
  // The plain file gets empty profile bytes. Its decode is the baseline that both the exact check
  // and the transform start from.
  DecodeResult plain = DecodeByContent(c.make({}), Limits{});
  DecodeResult managed = DecodeByContent(c.make(icc), Limits{});
  ASSERT_TRUE(plain && managed);
  const std::vector<Rgb> stored = PixelsOf(plain.value());
  if (!c.converts) {
    EXPECT_EQ(PixelsOf(managed.value()), stored);
    return;
  }
  const std::vector<Rgb> want = Transformed(stored, icc);
  // Guards against a profile that would leave these colours where they are, which would make the
  // comparison below prove nothing.
  EXPECT_NE(want, stored);
  EXPECT_TRUE(PixelsNear(managed.value(), want, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ClassicColourTest,
    ::testing::Values(ClassicCase{"PngAdobeRgb", PngWith, AdobeRgb, true},
                      ClassicCase{"PngDisplayP3", PngWith, DisplayP3, true},
                      ClassicCase{"JpegAdobeRgb", JpegWith, AdobeRgb, true},
                      ClassicCase{"JpegDisplayP3", JpegWith, DisplayP3, true},
                      ClassicCase{"TiffAdobeRgb", TiffWith, AdobeRgb, true},
                      ClassicCase{"TiffDisplayP3", TiffWith, DisplayP3, true},
                      // A profile that says sRGB costs nothing and changes nothing.
                      ClassicCase{"PngSrgbProfile", PngWith, SrgbItself, false},
                      ClassicCase{"JpegSrgbProfile", JpegWith, SrgbItself, false},
                      ClassicCase{"JpegDamagedProfileIgnored", JpegWith, Damaged, false},
                      ClassicCase{"TiffDamagedProfileIgnored", TiffWith, Damaged, false}),
    [](const auto& info) { return info.param.name; });

// PNG's own chunks: gAMA with cHRM describe the colours fully and are
// converted; a gAMA chunk alone, or gAMA 1/2.2 with sRGB's chromaticities
// (how many tools write "sRGB"), leaves them as stored.
TEST(PngChunkColour, GammaWithChromaticitiesIsConvertedAloneItIsNot) {
  // The sRGB chromaticities, in cHRM order: white point x and y, then red, green and blue.
  const std::vector<double> srgbPrimaries = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
  const Bytes grey = {128, 128, 128, 64, 64, 64};
  // Fixes the picture to the 2 by 1 grey row, so only the colour chunks differ between calls.
  auto decode = [&](PngFixture png) {
    png.width = 2;
    png.height = 1;
    png.rows = {grey};
    DecodeResult r = DecodeByContent(MakePng(png), Limits{});
    EXPECT_TRUE(r);
    return r ? PixelsOf(r.value()) : std::vector<Rgb>{};
  };
  // Linear samples (gamma 1.0): a half of the light is 188 in sRGB.
  std::vector<Rgb> linear = decode({.gamma = 1.0, .chrm = srgbPrimaries});
  ASSERT_EQ(linear.size(), 2u);
  // Worked numbers: 128/255 is about 0.502, and 1.055 * 0.502^(1/2.4) - 0.055 is about 0.737,
  // which gives 188. The same formula takes 64 to 137.
  EXPECT_NEAR(linear[0].g, 188, 1);
  EXPECT_NEAR(linear[1].g, 137, 1);
  const std::vector<Rgb> stored = {Rgb{128, 128, 128}, Rgb{64, 64, 64}};
  // A gAMA chunk without cHRM leaves the samples as stored.
  EXPECT_EQ(decode({.gamma = 1.0}), stored);
  // 0.45455 is about 1/2.2. With sRGB's primaries it is taken as sRGB, so nothing changes.
  EXPECT_EQ(decode({.gamma = 0.45455, .chrm = srgbPrimaries}), stored);
}

TEST(PngChunkColour, APaletteIsConvertedLikeThePixels) {
  const Bytes icc = AdobeRgb();
  DecodeResult r = DecodeByContent(
      MakePng({.width = 2, .height = 1, .colorType = 3, .palette = {Rgb{200, 30, 40}, Rgb{20, 180, 60}},
               .rows = {{0, 1}}, .icc = icc}),
      Limits{});
  ASSERT_TRUE(r);
  const std::vector<Rgb> want = Transformed({Rgb{200, 30, 40}, Rgb{20, 180, 60}}, icc);
  EXPECT_TRUE(PixelsNear(r.value(), want, 1));
  // The decoded palette itself must hold the converted colours, equal to the pixels that use them.
  ASSERT_GE(r->palette.size(), 2u);
  EXPECT_EQ(r->palette[0], PixelsOf(r.value())[0]);
  EXPECT_EQ(r->palette[1], PixelsOf(r.value())[1]);
}

}  // namespace
}  // namespace lumadex::imaging
