// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Windows icons (".ICO") through Qt's image reader, the platform's own
// picture loader. As an icon is shown in a picture box with a grey
// background, its transparent parts come out in the grey box colour. The
// result is a true-colour picture (colorDepth 24) of the icon's first
// image; reducing it to 16 colours is the colour work's business.
//
// Lives in lumadex_imaging_qt, so that the core links no Qt; callers that
// decode by content pass IcoContentDecoders() as the extra decoders.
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

// Size of the first image and depth 24.
InfoResult ReadIcoInfo(std::span<const std::uint8_t> data, const Limits& limits);

// The first image of the icon on the grey box. Errors: kBadSize and
// kNoMemory for an image beyond the limits (checked before Qt decodes it
// when the reader can tell the size first), kCorrupt for anything Qt cannot
// read, kBrokenOff.
DecodeResult DecodeIco(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress = {});

// The icon decoder for DecodeByContent's `extra`.
std::span<const ContentDecoder> IcoContentDecoders();

}  // namespace lumadex::imaging
