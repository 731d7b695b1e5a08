// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Windows icons (".ICO"). An icon holds several images; each is a bitmap
// without its file header (read by the bitmap reader, any header size, its
// height counting the AND mask's rows too) or a whole PNG file. The image
// shown is the largest, then the deepest: the one a user sees in a large
// icon view. Its transparent parts, from its alpha (32-bit bitmaps, PNG)
// or else from its AND mask, come out on the grey box, as an icon shown in
// a grey picture box. The result is a true-colour picture (colorDepth 24);
// reducing it to 16 colours is the colour work's business.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/decode_by_content.h"
#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// True when the data starts with an icon directory: reserved 0, type 1,
// at least one image.
bool ProbeIco(std::span<const std::uint8_t> data);

// Size of the image that DecodeIco shows, and depth 24.
InfoResult ReadIcoInfo(std::span<const std::uint8_t> data, const Limits& limits);

// The icon's best image on the grey box; when its pixels turn out broken,
// the next best. Errors (of the best image when none decodes): kBadSize and
// kNoMemory for an image beyond the limits, kTruncated for image data
// beyond the file or shorter than its bitmap, kCorrupt, kUnsupported,
// kBrokenOff.
DecodeResult DecodeIco(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

// The icon decoder alone, for callers that pass it as DecodeByContent's
// `extra` (the content decoders include it already).
std::span<const ContentDecoder> IcoContentDecoders();

}  // namespace lumadex::imaging
