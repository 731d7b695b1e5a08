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
#include "imaging/modern_builders.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders

Bytes SavedProfile(cmsHPROFILE p) {
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  Bytes b(n);
  cmsSaveProfileToMem(p, b.data(), &n);
  cmsCloseProfile(p);
  return b;
}

// Adobe RGB (1998): D65, its own primaries, gamma 563/256.
Bytes AdobeRgb() {
  const cmsCIExyY d65{0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE prim{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* g = cmsBuildGamma(nullptr, 563.0 / 256.0);
  cmsToneCurve* curves[3] = {g, g, g};
  cmsHPROFILE p = cmsCreateRGBProfile(&d65, &prim, curves);
  cmsFreeToneCurve(g);
  return SavedProfile(p);
}

// Display P3: D65, the P3 primaries, the sRGB curve.
Bytes DisplayP3() {
  const cmsCIExyY d65{0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE prim{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
  const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* c = cmsBuildParametricToneCurve(nullptr, 4, srgb);
  cmsToneCurve* curves[3] = {c, c, c};
  cmsHPROFILE p = cmsCreateRGBProfile(&d65, &prim, curves);
  cmsFreeToneCurve(c);
  return SavedProfile(p);
}

// lcms2's own transform of the stored pixels to sRGB.
std::vector<Rgb> Reference(const ModernFixture& s) {
  cmsHPROFILE from = cmsOpenProfileFromMem(s.icc.data(), static_cast<cmsUInt32Number>(s.icc.size()));
  cmsHPROFILE to = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  std::vector<Rgb> out;
  for (const Rgba16& p : s.pixels) {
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

std::vector<Rgb> Stored(const ModernFixture& s) {
  std::vector<Rgb> out;
  for (const Rgba16& p : s.pixels)
    out.push_back(Rgb{static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g), static_cast<std::uint8_t>(p.b)});
  return out;
}

struct ColourCase {
  std::string name;
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
  Bytes (*make)(const ModernFixture&);
  Bytes (*profile)();
};

Bytes NoProfile() { return {}; }
// Looks like a profile header at first, but nothing in it holds together.
Bytes Damaged() {
  Bytes b(300, 0x5a);
  b[0] = 0;
  b[1] = 0;
  b[2] = 1;
  b[3] = 44;
  return b;
}

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, ComesOutInSrgb) {
  ModernFixture s;
  s.width = 8;
  s.height = 4;
  s.pixels = TestPattern(s.width, s.height, 8, false, false);
  s.icc = GetParam().profile();
  const Bytes file = GetParam().make(s);
  DecodeResult r = DecodeByContent(file, Limits{});
  ASSERT_TRUE(r) << r.errorNumber();
  cmsHPROFILE opened = cmsOpenProfileFromMem(s.icc.data(), static_cast<cmsUInt32Number>(s.icc.size()));
  const bool readable = opened != nullptr;
  if (opened) cmsCloseProfile(opened);
  const std::vector<Rgb> want = readable ? Reference(s) : Stored(s);
  const std::vector<Rgb> got = PixelsOf(r.value());
  ASSERT_EQ(got.size(), want.size());
  int changed = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_LE(std::abs(got[i].r - want[i].r), 1) << i;
    EXPECT_LE(std::abs(got[i].g - want[i].g), 1) << i;
    EXPECT_LE(std::abs(got[i].b - want[i].b), 1) << i;
    if (!(want[i] == Stored(s)[i])) ++changed;
  }
  // The wide-gamut profiles must really move colours, or the test shows nothing.
  if (readable) EXPECT_GT(changed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ColourTest,
    ::testing::Values(ColourCase{"WebpAdobeRgb", MakeWebp, AdobeRgb}, ColourCase{"WebpDisplayP3", MakeWebp, DisplayP3},
                      ColourCase{"AvifAdobeRgb", MakeAvif, AdobeRgb}, ColourCase{"AvifDisplayP3", MakeAvif, DisplayP3},
                      ColourCase{"JxlAdobeRgb", MakeJxl, AdobeRgb}, ColourCase{"JxlDisplayP3", MakeJxl, DisplayP3},
                      ColourCase{"WebpNoProfile", MakeWebp, NoProfile},
                      ColourCase{"WebpDamagedProfileIgnored", MakeWebp, Damaged},
                      ColourCase{"AvifDamagedProfileIgnored", MakeAvif, Damaged}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumadex::imaging
