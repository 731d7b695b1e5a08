// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The decoders that live in codec modules, as the program calls them: each
// opens its module on first use and hands the work over. A picture whose
// module is missing or refused reads as a picture no decoder here takes
// (kUnsupported, the "problem reading" message of any unreadable file).
#include "imaging/avif.h"
#include "imaging/codec_modules.h"
#include "imaging/heif.h"
#include "imaging/jxl.h"
#include "imaging/tiff.h"
#include "imaging/webp.h"

namespace lumadex::imaging {
namespace {

constexpr ImageError kNoModule = ImageError::kUnsupported;

const DecoderFunctions* Decoder(CodecModuleId id) {
  const CodecModuleTable* t = LoadCodecModule(id);
  return t ? t->decoder : nullptr;
}

InfoResult InfoThrough(CodecModuleId id, std::span<const std::uint8_t> data, const Limits& limits) {
  const DecoderFunctions* d = Decoder(id);
  if (!d) return kNoModule;
  return d->info(data, limits);
}

DecodeResult DecodeThrough(CodecModuleId id, std::span<const std::uint8_t> data,
                           const Limits& limits, const DecodeProgress& progress) {
  const DecoderFunctions* d = Decoder(id);
  if (!d) return kNoModule;
  return d->decode(data, limits, progress);
}

}  // namespace

InfoResult ReadTiffInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  return InfoThrough(CodecModuleId::kTiff, data, limits);
}
DecodeResult DecodeTiff(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress) {
  return DecodeThrough(CodecModuleId::kTiff, data, limits, progress);
}
bool WriteTiff(const Image& img, const std::string& path) {
  const DecoderFunctions* d = Decoder(CodecModuleId::kTiff);
  return d && d->writeFile && d->writeFile(img, path.c_str());
}

InfoResult ReadWebpInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  return InfoThrough(CodecModuleId::kWebp, data, limits);
}
DecodeResult DecodeWebp(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress) {
  return DecodeThrough(CodecModuleId::kWebp, data, limits, progress);
}

InfoResult ReadAvifInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  return InfoThrough(CodecModuleId::kAvif, data, limits);
}
DecodeResult DecodeAvif(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress) {
  return DecodeThrough(CodecModuleId::kAvif, data, limits, progress);
}

InfoResult ReadHeifInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  return InfoThrough(CodecModuleId::kHeif, data, limits);
}
DecodeResult DecodeHeif(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress) {
  return DecodeThrough(CodecModuleId::kHeif, data, limits, progress);
}

InfoResult ReadJxlInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  return InfoThrough(CodecModuleId::kJxl, data, limits);
}
DecodeResult DecodeJxl(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  return DecodeThrough(CodecModuleId::kJxl, data, limits, progress);
}

}  // namespace lumadex::imaging
