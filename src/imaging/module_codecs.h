// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The decoders that live in codec modules, as each module's own code calls
// them. The program reaches them through the module loader and the
// functions of tiff.h, webp.h, avif.h, heif.h and jxl.h; only a module (and
// a fuzz target that links one decoder on its own) calls these directly.
// Each behaves as documented on its namespace-level namesake.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging::codec {

InfoResult ReadTiffInfo(std::span<const std::uint8_t> data, const Limits& limits);
DecodeResult DecodeTiff(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress = {});
bool WriteTiff(const Image& img, const std::string& path);

InfoResult ReadWebpInfo(std::span<const std::uint8_t> data, const Limits& limits);
DecodeResult DecodeWebp(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress = {});

InfoResult ReadAvifInfo(std::span<const std::uint8_t> data, const Limits& limits);
DecodeResult DecodeAvif(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress = {});

InfoResult ReadHeifInfo(std::span<const std::uint8_t> data, const Limits& limits);
DecodeResult DecodeHeif(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress = {});

InfoResult ReadJxlInfo(std::span<const std::uint8_t> data, const Limits& limits);
DecodeResult DecodeJxl(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

}  // namespace lumadex::imaging::codec
