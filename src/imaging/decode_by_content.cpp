// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/decode_by_content.h"

#include <array>

#include "imaging/avif.h"
#include "imaging/bmp.h"
#include "imaging/gif.h"
#include "imaging/heif.h"
#include "imaging/ico.h"
#include "imaging/jpeg.h"
#include "imaging/jxl.h"
#include "imaging/pcx.h"
#include "imaging/png.h"
#include "imaging/tga.h"
#include "imaging/tiff.h"
#include "imaging/webp.h"

namespace lumadex::imaging {
namespace {

// Probe order matters: the icon's signature is weak and comes after the
// strong ones; TARGA has none and goes last.
constexpr std::array kDecoders{
    ContentDecoder{"bmp", ProbeBmp, ReadBmpInfo, DecodeBmp},
    ContentDecoder{"jpeg", ProbeJpeg, ReadJpegInfo, DecodeJpeg},
    ContentDecoder{"png", ProbePng, ReadPngInfo, DecodePng},
    ContentDecoder{"gif", ProbeGif, ReadGifInfo, DecodeGif},
    ContentDecoder{"tiff", ProbeTiff, ReadTiffInfo, DecodeTiff},
    ContentDecoder{"webp", ProbeWebp, ReadWebpInfo, DecodeWebp},
    // Before HEIF: an AVIF file is a HEIF container too.
    ContentDecoder{"avif", ProbeAvif, ReadAvifInfo, DecodeAvif},
    ContentDecoder{"heif", ProbeHeif, ReadHeifInfo, DecodeHeif},
    ContentDecoder{"jxl", ProbeJxl, ReadJxlInfo, DecodeJxl},
    ContentDecoder{"pcx", ProbePcx, ReadPcxInfo, DecodePcx},
    ContentDecoder{"ico", ProbeIco, ReadIcoInfo, DecodeIco},
    ContentDecoder{"tga", ProbeTga, ReadTgaInfo, DecodeTga},
};

// The decoders before this index know their format by a signature.
constexpr std::size_t kSigned = kDecoders.size() - 1;

}  // namespace

std::span<const ContentDecoder> ContentDecoders() { return kDecoders; }

// Tries the probes in three passes and returns the first that accepts. With 12 core decoders
// kSigned is 11, so indices 0 to 10 (bmp through ico) go first, then every `extra` decoder in the
// caller's order, then index 11 (tga) alone. A header-only format thus never claims data that a
// signed format, even an extra one, would recognise.
const ContentDecoder* FindContentDecoder(std::span<const std::uint8_t> data,
                                         std::span<const ContentDecoder> extra) {
  for (std::size_t i = 0; i < kSigned; ++i)
    if (kDecoders[i].probe(data)) return &kDecoders[i];
  // The returned pointer points into the caller's `extra` span, so it is valid only while that
  // span's storage lives.
  for (const ContentDecoder& d : extra)
    if (d.probe(data)) return &d;
  for (std::size_t i = kSigned; i < kDecoders.size(); ++i)
    if (kDecoders[i].probe(data)) return &kDecoders[i];
  // No probe accepted the data; both callers below turn this into kUnknownFormat.
  return nullptr;
}

const ContentDecoder* FindContentDecoder(std::span<const std::uint8_t> data) {
  // An empty `extra` leaves only the core order: signed formats, then tga.
  return FindContentDecoder(data, {});
}

InfoResult ReadInfoByContent(std::span<const std::uint8_t> data, const Limits& limits) {
  return ReadInfoByContent(data, limits, {});
}

DecodeResult DecodeByContent(std::span<const std::uint8_t> data, const Limits& limits,
                             const DecodeProgress& progress) {
  return DecodeByContent(data, limits, progress, {});
}

InfoResult ReadInfoByContent(std::span<const std::uint8_t> data, const Limits& limits,
                             std::span<const ContentDecoder> extra) {
  // The lookup matches DecodeByContent's, so for the same data and `extra` the info and the decode
  // come from the same decoder.
  const ContentDecoder* d = FindContentDecoder(data, extra);
  if (!d) return ImageError::kUnknownFormat;
  // Limits go to the chosen decoder unchanged; its errors come back as they are.
  return d->info(data, limits);
}

DecodeResult DecodeByContent(std::span<const std::uint8_t> data, const Limits& limits,
                             const DecodeProgress& progress,
                             std::span<const ContentDecoder> extra) {
  const ContentDecoder* d = FindContentDecoder(data, extra);
  if (!d) return ImageError::kUnknownFormat;
  // Progress callbacks reach only the chosen decoder; probing itself reports nothing and cannot be
  // stopped.
  return d->decode(data, limits, progress);
}

}  // namespace lumadex::imaging
