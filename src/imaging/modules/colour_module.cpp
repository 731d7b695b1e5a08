// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The colour module: conversions to sRGB through lcms2, behind the module
// entry table (color_profile.h is the program's side).
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "imaging/codec_module.h"

namespace lumadex::imaging {
namespace {

struct ProfileCloser {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// lcms2 reports damaged profiles through this handler; they are ignored.
void QuietErrors(cmsContext, cmsUInt32Number, const char*) {}

struct QuietLcms {
  QuietLcms() { cmsSetLogErrorHandler(QuietErrors); }
};

bool Run(std::span<std::uint8_t> bgra, cmsHPROFILE from) {
  static const QuietLcms quiet;
  Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return false;
  // Alpha rides along unchanged; perceptual intent as in image viewers.
  Transform t(cmsCreateTransform(from, TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                 cmsFLAGS_COPY_ALPHA));
  if (!t) return false;
  const std::size_t pixels = bgra.size() / 4;
  // lcms2 counts pixels in 32 bits: convert in slices.
  constexpr std::size_t kSlice = 1u << 20;
  for (std::size_t at = 0; at < pixels; at += kSlice) {
    const std::size_t n = std::min(kSlice, pixels - at);
    cmsDoTransform(t.get(), bgra.data() + at * 4, bgra.data() + at * 4,
                   static_cast<cmsUInt32Number>(n));
  }
  return true;
}

// A transform to sRGB from `from`, or null when the profile is not an RGB
// one, lcms2 cannot build the transform, or it moves no colour: a 16 x 16 x
// 16 grid over the cube that no level moves by more than one describes
// sRGB, whatever the profile's name.
void* ConversionFrom(cmsHPROFILE from) {
  static const QuietLcms quiet;
  Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb || !from || cmsGetColorSpace(from) != cmsSigRgbData) return nullptr;
  Transform t(cmsCreateTransform(from, TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                 cmsFLAGS_COPY_ALPHA));
  if (!t) return nullptr;
  std::vector<std::uint8_t> grid, out;
  for (int b = 0; b < 256; b += 17)
    for (int g = 0; g < 256; g += 17)
      for (int r = 0; r < 256; r += 17)
        grid.insert(grid.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255});
  out.resize(grid.size());
  cmsDoTransform(t.get(), grid.data(), out.data(), static_cast<cmsUInt32Number>(grid.size() / 4));
  bool moves = false;
  for (std::size_t i = 0; i < grid.size() && !moves; ++i) moves = std::abs(grid[i] - out[i]) > 1;
  if (!moves) return nullptr;
  return t.release();
}

void* FromIcc(const std::uint8_t* icc, std::size_t size) {
  static const QuietLcms quiet;
  if (!icc || size == 0) return nullptr;
  Profile from(cmsOpenProfileFromMem(icc, static_cast<cmsUInt32Number>(size)));
  return ConversionFrom(from.get());
}

void* FromGamma(double fileGamma, const Chromaticities* c) {
  static const QuietLcms quiet;
  if (!c || !(fileGamma > 0.01 && fileGamma < 100)) return nullptr;
  const cmsCIExyY white{c->whiteX, c->whiteY, 1};
  const cmsCIExyYTRIPLE primaries{{c->redX, c->redY, 1}, {c->greenX, c->greenY, 1},
                                  {c->blueX, c->blueY, 1}};
  for (double v : {c->whiteY, c->redY, c->greenY, c->blueY})
    if (!(v > 0)) return nullptr;
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0 / fileGamma);
  if (!curve) return nullptr;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile from(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return ConversionFrom(from.get());
}

void Apply(const void* conversion, std::uint8_t* bgra, std::size_t bytes) {
  const std::size_t pixels = bytes / 4;
  // lcms2 counts pixels in 32 bits: convert in slices.
  constexpr std::size_t kSlice = 1u << 20;
  for (std::size_t at = 0; at < pixels; at += kSlice) {
    const std::size_t n = std::min(kSlice, pixels - at);
    cmsDoTransform(const_cast<void*>(conversion), bgra + at * 4, bgra + at * 4,
                   static_cast<cmsUInt32Number>(n));
  }
}

void Release(void* conversion) { cmsDeleteTransform(conversion); }

bool ConvertIcc(std::uint8_t* bgra, std::size_t bytes, const std::uint8_t* icc, std::size_t size) {
  static const QuietLcms quiet;
  if (!icc || size == 0 || bytes == 0) return false;
  Profile from(cmsOpenProfileFromMem(icc, static_cast<cmsUInt32Number>(size)));
  if (!from || cmsGetColorSpace(from.get()) != cmsSigRgbData) return false;
  return Run({bgra, bytes}, from.get());
}

bool ConvertCoded(std::uint8_t* bgra, std::size_t bytes, int primaryCode, int transfer) {
  cmsCIExyYTRIPLE primaries;
  switch (primaryCode) {
    case 1:  // BT.709, the sRGB primaries
    case 2:  // unspecified
      if (transfer != 8) return true;
      primaries = {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}};
      break;
    case 9:  // BT.2020
      primaries = {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}};
      break;
    case 12:  // Display P3 (SMPTE EG 432-1)
      primaries = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
      break;
    default:
      return false;
  }
  static const QuietLcms quiet;
  cmsToneCurve* curve = nullptr;
  switch (transfer) {
    case 1: case 2: case 6: case 13: case 14: case 15: {
      // The sRGB curve, the usual display of these video transfers.
      const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
      curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
      break;
    }
    case 8:
      curve = cmsBuildGamma(nullptr, 1.0);
      break;
    default:
      return false;
  }
  if (!curve) return false;
  const cmsCIExyY d65{0.3127, 0.3290, 1};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile from(cmsCreateRGBProfile(&d65, &primaries, curves));
  cmsFreeToneCurve(curve);
  if (!from) return false;
  return Run({bgra, bytes}, from.get());
}

constexpr ColourFunctions kFunctions{FromIcc, FromGamma, Apply, Release, ConvertIcc, ConvertCoded};

constexpr CodecModuleTable kTable{kCodecModuleAbi, sizeof(CodecModuleTable), CodecLayoutKey(),
                                  "colour", nullptr, &kFunctions};

}  // namespace
}  // namespace lumadex::imaging

LUMADEX_CODEC_MODULE(lumadex::imaging::kTable)
