// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Decoding by content: the first decoder whose probe accepts the data
// decodes it, whatever the file's extension says.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// One decoder behind the common contract.
struct ContentDecoder {
  const char* name;  // short lower-case format name, e.g. "bmp"
  bool (*probe)(std::span<const std::uint8_t>);
  InfoResult (*info)(std::span<const std::uint8_t>, const Limits&);
  DecodeResult (*decode)(std::span<const std::uint8_t>, const Limits&, const DecodeProgress&);
};

// Every decoder in the order their probes are tried: formats with a
// signature first, formats known only by plausible headers last.
std::span<const ContentDecoder> ContentDecoders();

// The decoder whose probe accepts the data first, or null. Decoders that
// live outside the core come in as `extra`; they are tried after the
// core's formats with a signature and before the formats known only by
// plausible headers.
const ContentDecoder* FindContentDecoder(std::span<const std::uint8_t> data,
                                         std::span<const ContentDecoder> extra);
const ContentDecoder* FindContentDecoder(std::span<const std::uint8_t> data);

// Size and depth of whatever picture the data holds; kUnknownFormat when no
// probe accepts it, else the decoder's own errors.
InfoResult ReadInfoByContent(std::span<const std::uint8_t> data, const Limits& limits,
                             std::span<const ContentDecoder> extra);
InfoResult ReadInfoByContent(std::span<const std::uint8_t> data, const Limits& limits);

// Decodes whatever picture the data holds; kUnknownFormat when no probe
// accepts it, else the decoder's own errors.
DecodeResult DecodeByContent(std::span<const std::uint8_t> data, const Limits& limits,
                             const DecodeProgress& progress,
                             std::span<const ContentDecoder> extra);
DecodeResult DecodeByContent(std::span<const std::uint8_t> data, const Limits& limits,
                             const DecodeProgress& progress = {});

}  // namespace lumadex::imaging
