// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/decode_by_content.h"

#include <array>

#include "imaging/bmp.h"
#include "imaging/pcx.h"
#include "imaging/tga.h"

namespace lumadex::imaging {
namespace {

// Probe order matters: TARGA has no signature and goes last.
constexpr std::array kDecoders{
    ContentDecoder{"bmp", ProbeBmp, ReadBmpInfo, DecodeBmp},
    ContentDecoder{"pcx", ProbePcx, ReadPcxInfo, DecodePcx},
    ContentDecoder{"tga", ProbeTga, ReadTgaInfo, DecodeTga},
};

}  // namespace

std::span<const ContentDecoder> ContentDecoders() { return kDecoders; }

const ContentDecoder* FindContentDecoder(std::span<const std::uint8_t> data) {
  for (const ContentDecoder& d : kDecoders)
    if (d.probe(data)) return &d;
  return nullptr;
}

InfoResult ReadInfoByContent(std::span<const std::uint8_t> data, const Limits& limits) {
  const ContentDecoder* d = FindContentDecoder(data);
  if (!d) return ImageError::kUnknownFormat;
  return d->info(data, limits);
}

DecodeResult DecodeByContent(std::span<const std::uint8_t> data, const Limits& limits,
                             const DecodeProgress& progress) {
  const ContentDecoder* d = FindContentDecoder(data);
  if (!d) return ImageError::kUnknownFormat;
  return d->decode(data, limits, progress);
}

}  // namespace lumadex::imaging
