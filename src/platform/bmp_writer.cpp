// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bmp_writer.h"

#include <limits>

#include "common/bytes.h"
#include "platform/bmp_format.h"
#include "platform/file_store.h"

namespace lumadex::platform {
namespace {

// File size for a picture of this shape, or nothing when it does not fit
// the 32-bit size fields.
std::optional<std::size_t> fileSize(int width, int height, int bits, std::size_t paletteBytes,
                                    std::size_t& rowBytes) {
  // RowBytes refuses widths outside 1 to kMaxSide, and the height test adds the same range for
  // height.
  auto row = bmp::RowBytes(width, bits);
  if (!row || height <= 0 || height > bmp::kMaxSide) return std::nullopt;
  rowBytes = *row;
  // A 3×2 24-bit picture gives rowBytes 12 and total 54 + 0 + 24 = 78 bytes.
  std::size_t total = bmp::kHeadersSize + paletteBytes + rowBytes * static_cast<std::size_t>(height);
  // The file-size header field is 32 bits wide.
  if (total > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return total;
}

void writeHeaders(ByteWriter& w, std::size_t total, int width, int height, int bits, std::size_t paletteEntries,
                  std::size_t imageBytes) {
  // The pixels follow the headers and the palette: 54 + 256 × 4 = 1078 for a full palette.
  const std::size_t offset = bmp::kHeadersSize + paletteEntries * bmp::kPaletteEntrySize;
  w.u8('B');
  w.u8('M');
  w.u32le(static_cast<std::uint32_t>(total));
  w.u16le(0);
  w.u16le(0);
  w.u32le(static_cast<std::uint32_t>(offset));
  w.u32le(bmp::kInfoHeaderSize);
  w.i32le(width);
  w.i32le(height);  // positive: rows stored bottom up
  w.u16le(1);       // planes
  w.u16le(static_cast<std::uint16_t>(bits));
  w.u32le(bmp::kCompressionNone);
  w.u32le(static_cast<std::uint32_t>(imageBytes));
  w.i32le(0);  // pixels per metre, across and down: not recorded
  w.i32le(0);
  w.u32le(static_cast<std::uint32_t>(paletteEntries));
  // Zero in the important-colours field.
  w.u32le(0);  // all colours important
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(const PixelView& picture) {
  // Every failure returns an empty vector, which store treats as failure.
  if (!picture.valid()) return {};
  std::size_t rowBytes = 0;
  auto total = fileSize(picture.width, picture.height, 24, 0, rowBytes);
  if (!total) return {};
  std::vector<std::uint8_t> out(*total);
  ByteWriter w(out);
  writeHeaders(w, *total, picture.width, picture.height, 24, 0, rowBytes * picture.height);
  // A 3-pixel row holds 9 bytes of colour, so 3 zero bytes pad it to 12.
  const std::size_t pad = rowBytes - static_cast<std::size_t>(picture.width) * 3;
  // Written bottom row first, matching the positive height in the header.
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      // p is read as 0x00RRGGBB, so its low byte is blue.
      std::uint32_t p = picture.at(x, y);
      w.u8(static_cast<std::uint8_t>(p));        // blue
      w.u8(static_cast<std::uint8_t>(p >> 8));   // green
      w.u8(static_cast<std::uint8_t>(p >> 16));  // red
    }
    w.fill(0, pad);
  }
  // Checks that the writer filled exactly the computed size; anything else gives the empty result.
  if (!w.ok() || w.pos() != out.size()) return {};
  return out;  // moved, where a conditional expression would copy the file
}

std::vector<std::uint8_t> EncodeBmp8(const IndexedView& picture) {
  if (!picture.valid()) return {};
  std::size_t rowBytes = 0;
  const std::size_t entries = picture.palette.size();
  auto total = fileSize(picture.width, picture.height, 8, entries * bmp::kPaletteEntrySize, rowBytes);
  if (!total) return {};
  std::vector<std::uint8_t> out(*total);
  ByteWriter w(out);
  writeHeaders(w, *total, picture.width, picture.height, 8, entries, rowBytes * picture.height);
  // Palette entries are stored as blue, green, red, then a zero byte.
  for (std::uint32_t c : picture.palette) {
    w.u8(static_cast<std::uint8_t>(c));
    w.u8(static_cast<std::uint8_t>(c >> 8));
    w.u8(static_cast<std::uint8_t>(c >> 16));
    w.u8(0);
  }
  const std::size_t pad = rowBytes - static_cast<std::size_t>(picture.width);
  for (int y = picture.height - 1; y >= 0; --y) {
    const std::uint8_t* row = picture.indices + static_cast<std::size_t>(y) * picture.stride;
    for (int x = 0; x < picture.width; ++x) {
      // An index with no palette entry leaves no file at all.
      if (row[x] >= entries) return {};
      w.u8(row[x]);
    }
    w.fill(0, pad);
  }
  if (!w.ok() || w.pos() != out.size()) return {};
  return out;  // moved, where a conditional expression would copy the file
}

namespace {

// An empty encoding returns false without calling WriteFileAtomic.
bool store(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return false;
  return WriteFileAtomic(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

// Each overload is chosen by the view type: PixelView writes 24-bit, IndexedView writes 8-bit with
// its palette.
bool WriteBmpFile(const std::string& path, const PixelView& picture) { return store(path, EncodeBmp24(picture)); }
bool WriteBmpFile(const std::string& path, const IndexedView& picture) { return store(path, EncodeBmp8(picture)); }

}  // namespace lumadex::platform
