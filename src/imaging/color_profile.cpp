// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The program's side of colour management: every conversion goes through
// the colour module, loaded on the first picture that describes its
// colours. Without the module pictures keep the colours they were stored
// with.
#include "imaging/color_profile.h"

#include "imaging/codec_module.h"
#include "imaging/codec_modules.h"

namespace lumadex::imaging {
namespace {

const ColourFunctions* Colour() {
  const CodecModuleTable* t = LoadCodecModule(CodecModuleId::kColour);
  return t ? t->colour : nullptr;
}

}  // namespace

struct SrgbConversion::Impl {
  const ColourFunctions* colour;
  void* conversion;
  Impl(const ColourFunctions* c, void* conv) : colour(c), conversion(conv) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { colour->release(conversion); }
};

std::optional<SrgbConversion> SrgbConversion::FromIcc(std::span<const std::uint8_t> icc) {
  if (icc.empty()) return std::nullopt;
  const ColourFunctions* colour = Colour();
  if (!colour) return std::nullopt;
  void* conversion = colour->fromIcc(icc.data(), icc.size());
  if (!conversion) return std::nullopt;
  return SrgbConversion(std::make_shared<Impl>(colour, conversion));
}

std::optional<SrgbConversion> SrgbConversion::FromGammaAndChromaticities(double fileGamma,
                                                                         const Chromaticities& c) {
  const ColourFunctions* colour = Colour();
  if (!colour) return std::nullopt;
  void* conversion = colour->fromGamma(fileGamma, &c);
  if (!conversion) return std::nullopt;
  return SrgbConversion(std::make_shared<Impl>(colour, conversion));
}

void SrgbConversion::apply(std::span<std::uint8_t> bgra) const {
  impl_->colour->apply(impl_->conversion, bgra.data(), bgra.size());
}

bool ConvertIccToSrgb(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> icc) {
  if (icc.empty() || bgra.empty()) return false;
  const ColourFunctions* colour = Colour();
  return colour && colour->convertIcc(bgra.data(), bgra.size(), icc.data(), icc.size());
}

bool ConvertCodedToSrgb(std::span<std::uint8_t> bgra, CodedColour colour) {
  // sRGB's own primaries with a non-linear transfer need no conversion, and
  // no colour module either.
  if ((colour.primaries == 1 || colour.primaries == 2) && colour.transfer != 8) return true;
  const ColourFunctions* functions = Colour();
  return functions &&
         functions->convertCoded(bgra.data(), bgra.size(), colour.primaries, colour.transfer);
}

}  // namespace lumadex::imaging
