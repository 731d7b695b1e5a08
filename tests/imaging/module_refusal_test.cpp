// SPDX-License-Identifier: GPL-3.0-or-later
//
// Codec modules that are missing or broken: the program reads from a
// module folder where the TIFF module is not a shared object at all, the
// WebP module was built for another version, the AVIF file is another
// module renamed, and the HEIF, JPEG XL and colour modules are absent.
// Their pictures give the read error of any unreadable file; nothing
// crashes, and the program's own formats do not notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "imaging/codec_modules.h"
#include "imaging/color_profile.h"
#include "imaging/decode_by_content.h"
#include "imaging/lib_builders.h"
#include "imaging/modern_builders.h"
#include "imaging/tiff.h"

#ifndef LUMADEX_REFUSED_MODULE_DIR
#error "LUMADEX_REFUSED_MODULE_DIR must name the folder of broken modules"
#endif

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders

// Before any test runs, and so before any module is opened.
const bool kFolderSet = (::setenv("LUMADEX32_MODULE_DIR", LUMADEX_REFUSED_MODULE_DIR, 1), true);

ModernFixture Pattern() {
  ModernFixture f;
  f.width = 4;
  f.height = 2;
  f.pixels = TestPattern(4, 2, 8, false, false);
  f.lossless = true;
  return f;
}

struct Refused {
  const char* name;
  CodecModuleId module;
  Bytes (*make)();
  const char* problem;  // part of the reason given; empty: any reason
};

class RefusedModule : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedModule, PictureGivesTheReadErrorAndTheModuleSaysWhy) {
  ASSERT_TRUE(kFolderSet);
  const Refused& c = GetParam();
  const Bytes file = c.make();
  // The probe is the program's own: the file is still known for what it is.
  const ContentDecoder* d = FindContentDecoder(file);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, CodecModuleName(c.module));
  EXPECT_EQ(ReadInfoByContent(file, Limits{}).error(), ImageError::kUnsupported);
  // Twice: a refused module is not retried, and refuses the same way.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(DecodeByContent(file, Limits{}).error(), ImageError::kUnsupported);

  const CodecModuleStatus s = CodecModuleState(c.module);
  EXPECT_FALSE(s.loaded);
  EXPECT_EQ(s.path, std::string(LUMADEX_REFUSED_MODULE_DIR) + "/" + CodecModuleFileName(c.module));
  EXPECT_FALSE(s.problem.empty());
  EXPECT_NE(s.problem.find(c.problem), std::string::npos) << s.problem;
  EXPECT_EQ(LoadCodecModule(c.module), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, RefusedModule,
    ::testing::Values(
        Refused{"NotASharedObject", CodecModuleId::kTiff,
                [] { return MakeTiff({.width = 2, .height = 1, .data = Bytes(6, 80)}); }, ""},
        Refused{"AnotherVersion", CodecModuleId::kWebp, [] { return MakeWebp(Pattern()); },
                "another version"},
        Refused{"AnotherModule", CodecModuleId::kAvif, [] { return MakeAvif(Pattern()); },
                "another module"},
        Refused{"Absent", CodecModuleId::kJxl, [] { return MakeJxl(Pattern()); },
                "No such file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedModule, TiffCannotBeWrittenEither) {
  Image img;
  img.width = img.height = 1;
  img.pixels.assign(4, 255);
  EXPECT_FALSE(WriteTiff(img, ::testing::TempDir() + "/refused.tif"));
}

// Without the colour module pictures keep their stored colours: a JPEG
// with a wide-gamut profile decodes to what the same JPEG without one
// gives, and one-off conversions leave the pixels alone.
TEST(RefusedModule, WithoutColourModulePicturesKeepTheirColours) {
  JpegFixture j;
  j.width = j.height = 8;
  j.pixels.assign(64, Rgb{200, 40, 30});
  const DecodeResult plain = DecodeByContent(MakeJpeg(j), Limits{});
  j.icc = AdobeRgbProfile();
  const DecodeResult profiled = DecodeByContent(MakeJpeg(j), Limits{});
  ASSERT_TRUE(plain.ok());
  ASSERT_TRUE(profiled.ok());
  EXPECT_EQ(profiled->pixels, plain->pixels);

  std::vector<std::uint8_t> px{30, 40, 200, 255};
  const auto before = px;
  EXPECT_FALSE(ConvertIccToSrgb(px, AdobeRgbProfile()));
  EXPECT_FALSE(ConvertCodedToSrgb(px, CodedColour{9, 1}));
  EXPECT_EQ(px, before);
  EXPECT_FALSE(SrgbConversion::FromIcc(AdobeRgbProfile()).has_value());
  EXPECT_FALSE(CodecModuleState(CodecModuleId::kColour).loaded);
}

// The formats in the program need no module.
TEST(RefusedModule, ProgramFormatsStillDecode) {
  PngFixture p;
  p.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  DecodeResult r = DecodeByContent(MakePng(p), Limits{});
  ASSERT_TRUE(r.ok()) << r.errorNumber();
  EXPECT_EQ(r->at(1, 1), (Rgb{10, 11, 12}));
}

}  // namespace
}  // namespace lumadex::imaging
