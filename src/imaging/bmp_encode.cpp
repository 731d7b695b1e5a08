// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <new>

#include "common/bytes.h"
#include "imaging/picture_size.h"
#include "imaging/store.h"

namespace lumadex::imaging {

// Accepts only a picture with positive sides whose buffer holds exactly stride × height bytes,
// with the product checked for overflow, so the rows read below stay inside the buffer.
bool IsWritable(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  auto bytes = CheckedMul(static_cast<std::uint64_t>(image.stride()),
                          static_cast<std::uint64_t>(image.height));
  return bytes && *bytes == image.pixels.size();
}

Result<FileBytes> StoreBmp(const Image& image) {
  if (!IsWritable(image)) return ImageError::kWriteFailed;
  constexpr std::uint32_t kFileHeader = 14, kInfoHeader = 40;
  // Each file row holds 3 bytes per pixel, padded to a multiple of 4: a width of 5 gives 15 bytes,
  // rounded up to 16.
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(image.width) * 3 + 3) / 4 * 4;
  const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(image.height);
  const std::uint64_t fileBytes = kFileHeader + kInfoHeader + pixelBytes;
  // The file size field is 32 bits wide and the height is written as a signed 32-bit value, so
  // larger pictures are refused.
  if (fileBytes > UINT32_MAX || image.height > INT32_MAX) return ImageError::kWriteFailed;
  FileBytes out;
  try {
    out.resize(static_cast<std::size_t>(fileBytes));
  } catch (const std::bad_alloc&) {
    return ImageError::kWriteFailed;
  }
  ByteWriter w(out);
  // BITMAPFILEHEADER
  w.u8('B');
  w.u8('M');
  w.u32le(static_cast<std::uint32_t>(fileBytes));
  w.u32le(0);                           // reserved
  // The pixels start straight after the 14-byte and 40-byte headers, at byte 54.
  w.u32le(kFileHeader + kInfoHeader);   // offset of the pixels
  // BITMAPINFOHEADER
  w.u32le(kInfoHeader);
  w.i32le(image.width);
  w.i32le(image.height);                // positive: bottom row first
  w.u16le(1);                           // planes
  w.u16le(24);                          // bits per pixel
  w.u32le(0);                           // no compression
  w.u32le(static_cast<std::uint32_t>(pixelBytes));
  w.i32le(2835);                        // 72 dots per inch, in pixels per metre
  w.i32le(2835);
  w.u32le(0);                           // colours used
  w.u32le(0);                           // colours important
  // Rows are written from the bottom up, as the positive height declares, and only the first three
  // bytes of each pixel (B, G, R) are written, so alpha is dropped.
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += Image::kBytesPerPixel) {
      w.u8(p[0]);
      w.u8(p[1]);
      w.u8(p[2]);
    }
    w.fill(0, static_cast<std::size_t>(rowBytes - static_cast<std::uint64_t>(image.width) * 3));
  }
  // Any failed write through the writer is reported as kWriteFailed, and the buffer is then not
  // returned.
  if (!w.ok()) return ImageError::kWriteFailed;
  return out;
}

}  // namespace lumadex::imaging
