// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Size arithmetic shared by the decoders: the limits check that runs before
// any allocation, overflow-checked products, the smallest input that a
// run-length scheme could fill a picture from, and the one place where the
// picture is allocated.
#pragma once

#include <vector>

#include <cstdint>
#include <optional>

#include "imaging/image.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// Reserves room for a picture's pixels, in huge pages where the system
// offers them for large pictures.
void ReservePixels(std::vector<std::uint8_t>& pixels, std::size_t bytes);

// kBadSize for a side of zero or less or beyond the maximum side, kNoMemory
// for more pixels than the budget, kNone when the picture may be decoded.
ImageError CheckPictureSize(int width, int height, const Limits& limits);

// kNoMemory when a decode that takes about `bytesPerPixel` bytes for each
// pixel of a width x height picture at its peak (a format library's frame
// buffers and the picture) would go beyond limits.maxDecodeBytes, unless
// the picture has at most limits.alwaysDecodedPixels pixels; kNone
// otherwise. The size must have passed CheckPictureSize.
ImageError CheckDecodeMemory(int width, int height, std::uint64_t bytesPerPixel, const Limits& limits);

// a * b, or nothing when the product does not fit in 64 bits.
std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b);

// a * b * c, or nothing on overflow.
std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b, std::uint64_t c);

// The most units that `encodedBytes` bytes of run-length data can give when
// each whole packet of `packetBytes` bytes gives at most `unitsPerPacket`.
std::uint64_t MaxDecodedUnits(std::uint64_t encodedBytes, std::uint64_t packetBytes,
                              std::uint64_t unitsPerPacket);

// A picture of the given size with every pixel black (X = 255); kNoMemory
// when the memory is not there. The size must have passed CheckPictureSize.
DecodeResult AllocateImage(const ImageInfo& info);

}  // namespace lumadex::imaging
