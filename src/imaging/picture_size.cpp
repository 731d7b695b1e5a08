// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/picture_size.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include <new>

namespace lumadex::imaging {

// Both sides are checked before their product, so a side beyond the maximum gives kBadSize even
// when the pixel count would fit; only an overflowing or over-budget count gives kNoMemory.
ImageError CheckPictureSize(int width, int height, const Limits& limits) {
  if (width <= 0 || height <= 0) return ImageError::kBadSize;
  if (width > limits.maxWidth || height > limits.maxHeight) return ImageError::kBadSize;
  auto pixels = CheckedMul(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  if (!pixels || *pixels > limits.maxPixels) return ImageError::kNoMemory;
  return ImageError::kNone;
}

ImageError CheckDecodeMemory(int width, int height, std::uint64_t bytesPerPixel, const Limits& limits) {
  const auto pixels =
      CheckedMul(static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(std::max(height, 0)));
  // Negative sides are clamped to zero, so their product is zero, which passes here; pictures
  // within alwaysDecodedPixels skip the byte budget altogether.
  if (pixels && *pixels <= limits.alwaysDecodedPixels) return ImageError::kNone;
  // An overflow in either product counts as over budget and gives kNoMemory.
  const auto bytes = pixels ? CheckedMul(*pixels, bytesPerPixel) : std::nullopt;
  return !bytes || *bytes > limits.maxDecodeBytes ? ImageError::kNoMemory : ImageError::kNone;
}

std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  auto ab = CheckedMul(a, b);
  if (!ab) return std::nullopt;
  return CheckedMul(*ab, c);
}

// Integer division drops a trailing partial packet: 7 bytes in packets of 2 giving 63 each allows
// 3 * 63 = 189 units.
std::uint64_t MaxDecodedUnits(std::uint64_t encodedBytes, std::uint64_t packetBytes,
                              std::uint64_t unitsPerPacket) {
  // Inputs are far below 2^56 bytes, so the product cannot overflow.
  return encodedBytes / packetBytes * unitsPerPacket;
}

void ReservePixels(std::vector<std::uint8_t>& pixels, std::size_t bytes) {
  pixels.reserve(bytes);
  // A picture of several megabytes in huge pages takes a handful of page
  // faults instead of one per 4 KB, a good part of a photo's decode time.
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  // Buffers under 4 MB are left to normal pages.
  if (bytes < 2 * kHuge) return;
  auto start = reinterpret_cast<std::uintptr_t>(pixels.data());
  // The start is rounded up and the end down to 2 MB boundaries, so only whole huge pages inside
  // the buffer are advised: start 0x1F0000 with 5 MB gives 0x200000 to 0x600000, 4 MB.
  std::uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1);
  std::uintptr_t to = (start + bytes) & ~(kHuge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

DecodeResult AllocateImage(const ImageInfo& info) {
  auto bytes = CheckedMul(static_cast<std::uint64_t>(info.width),
                          static_cast<std::uint64_t>(info.height), Image::kBytesPerPixel);
  if (!bytes || *bytes > SIZE_MAX) return ImageError::kNoMemory;
  Image img;
  img.width = info.width;
  img.height = info.height;
  img.colorDepth = info.colorDepth;
  try {
    ReservePixels(img.pixels, static_cast<std::size_t>(*bytes));
    // The reserve comes first; resizing within that capacity keeps the same storage, so the advice
    // made on it still applies.
    img.pixels.resize(static_cast<std::size_t>(*bytes), 0);
  } catch (const std::bad_alloc&) {
    return ImageError::kNoMemory;
  }
  // Every fourth byte is set to 255, giving the black X = 255 pixels the header promises.
  for (std::size_t i = 3; i < img.pixels.size(); i += Image::kBytesPerPixel) img.pixels[i] = 0xff;
  return img;
}

}  // namespace lumadex::imaging
