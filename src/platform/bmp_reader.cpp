// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bmp_reader.h"

#include <array>
#include <cerrno>
#include <vector>

#include "common/bytes.h"
#include "common/regular_file.h"
#include "platform/bmp_format.h"

namespace lumadex::platform {
namespace {

// Files larger than 512 MiB are refused before any bytes are read.
constexpr std::size_t kMaxFileBytes = 512u << 20;

struct Header {
  int width = 0;
  // A negative stored height is turned positive, and topDown records the sign.
  int height = 0;  // always positive here
  bool topDown = false;
  int bits = 0;
  std::size_t pixelOffset = 0;
  std::size_t rowBytes = 0;
  std::array<std::uint32_t, 256> palette{};
  std::size_t paletteEntries = 0;
};

// Checks the whole layout against the file's length, so DecodeBmp can read each row without
// further bounds tests.
std::variant<Header, BmpError> readHeader(std::span<const std::uint8_t> file, std::size_t maxPixels) {
  ByteReader r(file);
  if (r.u8() != 'B' || r.u8() != 'M') return BmpError::Malformed;
  r.u32le();  // file size: not trusted
  r.u32le();  // reserved
  Header h;
  h.pixelOffset = r.u32le();
  std::uint32_t infoSize = r.u32le();
  std::int32_t width = r.i32le();
  std::int32_t height = r.i32le();
  std::uint16_t planes = r.u16le();
  h.bits = r.u16le();
  std::uint32_t compression = r.u32le();
  r.skip(12);  // image size, pixels per metre across and down
  std::uint32_t colorsUsed = r.u32le();
  // ok() covers every read above, so a file shorter than the headers fails here as Malformed.
  if (!r.ok() || infoSize < bmp::kInfoHeaderSize || planes != 1) return BmpError::Malformed;
  // The headers (and palette) come before the pixels.
  if (infoSize > file.size() || bmp::kFileHeaderSize + infoSize > h.pixelOffset) return BmpError::Malformed;
  if (compression != bmp::kCompressionNone || (h.bits != 8 && h.bits != 24 && h.bits != 32))
    return BmpError::Unsupported;
  // INT32_MIN is refused because its negation would not fit an int.
  if (width <= 0 || height == 0 || height == INT32_MIN) return BmpError::Malformed;
  h.topDown = height < 0;
  h.width = width;
  h.height = height < 0 ? -height : height;
  // The size is checked against maxPixels here, before DecodeBmp allocates anything.
  if (h.width > bmp::kMaxSide || h.height > bmp::kMaxSide ||
      static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height) > maxPixels)
    return BmpError::TooLarge;
  // Width is already 1 to kMaxSide here, so RowBytes has a value. A 3-pixel 24-bit row gives (72 +
  // 31) / 32 × 4 = 12 bytes.
  h.rowBytes = *bmp::RowBytes(h.width, h.bits);

  if (h.bits == 8) {
    // Zero colours used means a full palette of 256 entries.
    h.paletteEntries = colorsUsed == 0 ? 256 : colorsUsed;
    if (h.paletteEntries > 256) return BmpError::Malformed;
    // The palette starts right after the info header, whatever its declared size.
    r.seek(bmp::kFileHeaderSize + infoSize);
    for (std::size_t i = 0; i < h.paletteEntries; ++i) {
      std::uint32_t b = r.u8(), g = r.u8(), red = r.u8();
      r.u8();
      h.palette[i] = (red << 16) | (g << 8) | b;
    }
    if (!r.ok()) return BmpError::Malformed;
  }
  std::size_t needed = h.rowBytes * static_cast<std::size_t>(h.height);
  // Offset is tested first so the subtraction cannot wrap.
  if (h.pixelOffset > file.size() || file.size() - h.pixelOffset < needed) return BmpError::Malformed;
  return h;
}

}  // namespace

BmpResult DecodeBmp(std::span<const std::uint8_t> file, std::size_t maxPixels) {
  auto parsed = readHeader(file, maxPixels);
  if (auto* e = std::get_if<BmpError>(&parsed)) return *e;
  const Header& h = std::get<Header>(parsed);
  OwnedPicture pic;
  pic.width = h.width;
  pic.height = h.height;
  pic.pixels.resize(static_cast<std::size_t>(h.width) * h.height);
  for (int row = 0; row < h.height; ++row) {
    // Stored rows come bottom first unless the height was negative; with height 4, row 0 goes to y
    // 3.
    int y = h.topDown ? row : h.height - 1 - row;
    ByteReader r(file.subspan(h.pixelOffset + static_cast<std::size_t>(row) * h.rowBytes, h.rowBytes));
    std::uint32_t* out = pic.pixels.data() + static_cast<std::size_t>(y) * h.width;
    for (int x = 0; x < h.width; ++x) {
      if (h.bits == 8) {
        std::uint8_t i = r.u8();
        // Only entries read from the file are valid, even though the array holds 256.
        if (i >= h.paletteEntries) return BmpError::Malformed;
        out[x] = h.palette[i];
      } else {
        std::uint32_t b = r.u8(), g = r.u8(), red = r.u8();
        // The fourth byte of a 32-bit pixel is skipped; output is 0x00RRGGBB.
        if (h.bits == 32) r.u8();
        out[x] = (red << 16) | (g << 8) | b;
      }
    }
    if (!r.ok()) return BmpError::Malformed;
  }
  return pic;
}

BmpResult ReadBmpFile(const std::string& path, std::size_t maxPixels) {
  RegularFile file = RegularFile::open(path);
  if (!file.isOpen() || file.size() > kMaxFileBytes) return BmpError::Unreadable;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
  const ssize_t got = file.readFully(bytes.data(), bytes.size());
  // A failed read leaves an empty buffer, and a short read shrinks it, so the header checks see
  // only bytes really read.
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return DecodeBmp(bytes, maxPixels);
}

}  // namespace lumadex::platform
