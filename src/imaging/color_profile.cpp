// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/color_profile.h"

#include <lcms2.h>

#include <cstdlib>
#include <memory>
#include <vector>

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

}  // namespace

struct SrgbConversion::Impl {
  Transform transform;
};

std::optional<SrgbConversion> SrgbConversion::FromProfile(void* from) {
  static const QuietLcms quiet;
  Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb || !from || cmsGetColorSpace(from) != cmsSigRgbData) return std::nullopt;
  Transform t(cmsCreateTransform(from, TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                 cmsFLAGS_COPY_ALPHA));
  if (!t) return std::nullopt;
  // A 16 x 16 x 16 grid over the cube: a profile that moves none of it by
  // more than one level describes sRGB, whatever its name.
  std::vector<std::uint8_t> grid, out;
  for (int b = 0; b < 256; b += 17)
    for (int g = 0; g < 256; g += 17)
      for (int r = 0; r < 256; r += 17)
        grid.insert(grid.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255});
  out.resize(grid.size());
  cmsDoTransform(t.get(), grid.data(), out.data(), static_cast<cmsUInt32Number>(grid.size() / 4));
  bool moves = false;
  for (std::size_t i = 0; i < grid.size() && !moves; ++i) moves = std::abs(grid[i] - out[i]) > 1;
  if (!moves) return std::nullopt;
  return SrgbConversion(std::make_shared<Impl>(Impl{std::move(t)}));
}

std::optional<SrgbConversion> SrgbConversion::FromIcc(std::span<const std::uint8_t> icc) {
  static const QuietLcms quiet;
  if (icc.empty()) return std::nullopt;
  Profile from(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  return FromProfile(from.get());
}

std::optional<SrgbConversion> SrgbConversion::FromGammaAndChromaticities(double fileGamma,
                                                                         const Chromaticities& c) {
  static const QuietLcms quiet;
  if (!(fileGamma > 0.01 && fileGamma < 100)) return std::nullopt;
  const cmsCIExyY white{c.whiteX, c.whiteY, 1};
  const cmsCIExyYTRIPLE primaries{{c.redX, c.redY, 1}, {c.greenX, c.greenY, 1},
                                  {c.blueX, c.blueY, 1}};
  for (double v : {c.whiteY, c.redY, c.greenY, c.blueY})
    if (!(v > 0)) return std::nullopt;
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0 / fileGamma);
  if (!curve) return std::nullopt;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile from(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return FromProfile(from.get());
}

void SrgbConversion::apply(std::span<std::uint8_t> bgra) const {
  const std::size_t pixels = bgra.size() / 4;
  // lcms2 counts pixels in 32 bits: convert in slices.
  constexpr std::size_t kSlice = 1u << 20;
  for (std::size_t at = 0; at < pixels; at += kSlice) {
    const std::size_t n = std::min(kSlice, pixels - at);
    cmsDoTransform(impl_->transform.get(), bgra.data() + at * 4, bgra.data() + at * 4,
                   static_cast<cmsUInt32Number>(n));
  }
}

bool ConvertIccToSrgb(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> icc) {
  static const QuietLcms quiet;
  if (icc.empty() || bgra.empty()) return false;
  Profile from(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  if (!from || cmsGetColorSpace(from.get()) != cmsSigRgbData) return false;
  return Run(bgra, from.get());
}

bool ConvertCodedToSrgb(std::span<std::uint8_t> bgra, CodedColour colour) {
  cmsCIExyYTRIPLE primaries;
  switch (colour.primaries) {
    case 1:  // BT.709, the sRGB primaries
    case 2:  // unspecified
      if (colour.transfer != 8) return true;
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
  switch (colour.transfer) {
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
  return Run(bgra, from.get());
}

}  // namespace lumadex::imaging
