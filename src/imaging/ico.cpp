// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ico.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "common/bytes.h"
#include "imaging/bmp.h"
#include "imaging/bmp_header.h"
#include "imaging/grey_box.h"
#include "imaging/picture_size.h"
#include "imaging/png.h"

namespace lumadex::imaging {
namespace {

constexpr int kRenderedDepth = 24;
constexpr std::size_t kDirHeaderSize = 6, kDirEntrySize = 16;
constexpr std::uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};

// One image of the icon: where its data lies and what its own header says.
struct IcoEntry {
  std::span<const std::uint8_t> data;
  bool png = false;
  ImageInfo info;  // from the image's own header, not the directory
};

bool IsPng(std::span<const std::uint8_t> d) {
  return d.size() >= 4 && std::equal(kPngSignature, kPngSignature + 4, d.begin());
}

// An icon entry's bitmap made a bitmap file, and where its AND mask lies.
struct EntryBitmap {
  std::vector<std::uint8_t> file;
  std::size_t maskOffset = 0;  // the file's size when there is no mask to read
  bool topDown = false;
};

// The bitmap of an icon entry as a bitmap file: a file header in front,
// the height halved (the stored height counts the AND mask's rows too).
Result<EntryBitmap> AsBitmapFile(std::span<const std::uint8_t> dib) {
  ByteReader r(dib);
  std::uint32_t headerSize = r.u32le();
  if (!r.ok() || headerSize < kBmpInfoHeaderSize || headerSize > dib.size())
    return ImageError::kCorrupt;  // icons never carry the 12-byte core header
  std::int32_t width = r.i32le();
  std::int32_t height = r.i32le();
  r.u16le();                                 // planes
  int bits = r.u16le();
  std::uint32_t compression = r.u32le();
  r.skip(12);                                // image size, resolution
  std::uint32_t colorsUsed = r.u32le();
  if (!r.ok()) return ImageError::kTruncated;
  if (width <= 0 || height == INT32_MIN || height == 0) return ImageError::kBadSize;
  std::int32_t rows = std::max<std::int32_t>(1, (height < 0 ? -height : height) / 2);

  std::uint64_t tableBytes = 0;
  if (bits <= 8 && bits > 0) {
    std::uint64_t colours = colorsUsed != 0 && colorsUsed < (1u << bits) ? colorsUsed : 1u << bits;
    tableBytes = colours * 4;
  }
  if (headerSize == kBmpInfoHeaderSize && compression == 3) tableBytes += 12;  // channel masks
  if (headerSize == kBmpInfoHeaderSize && compression == 6) tableBytes += 16;  // with alpha
  std::uint64_t pixelStart = kBmpFileHeaderSize + headerSize + tableBytes;
  if (pixelStart > kBmpFileHeaderSize + dib.size()) return ImageError::kTruncated;

  EntryBitmap out;
  out.topDown = height < 0;
  std::vector<std::uint8_t>& file = out.file;
  file.resize(kBmpFileHeaderSize + dib.size());
  ByteWriter w(file);
  w.u8('B'); w.u8('M');
  w.u32le(static_cast<std::uint32_t>(file.size()));
  w.u32le(0);                                // reserved
  w.u32le(static_cast<std::uint32_t>(pixelStart));
  std::copy(dib.begin(), dib.end(), file.begin() + kBmpFileHeaderSize);
  ByteWriter h(file, kBmpFileHeaderSize + 8);
  h.u32le(static_cast<std::uint32_t>(height < 0 ? -rows : rows));

  std::uint64_t stride = (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
  std::uint64_t maskOffset = pixelStart + stride * static_cast<std::uint64_t>(rows);
  bool uncompressed = compression == 0 || compression == 3 || compression == 6;
  out.maskOffset = uncompressed && maskOffset < file.size() ? static_cast<std::size_t>(maskOffset)
                                                            : file.size();
  return out;
}

// Makes transparent every pixel whose bit in the AND mask is set. The mask
// is one bit per pixel in rows padded to four bytes, in the bitmap's row
// order; a mask cut short by the end of the data leaves its pixels opaque.
void ApplyAndMask(std::span<const std::uint8_t> mask, bool topDown, Image& img) {
  std::size_t stride = (static_cast<std::size_t>(img.width) + 31) / 32 * 4;
  for (int r = 0; r < img.height; ++r) {
    std::size_t at = static_cast<std::size_t>(r) * stride;
    if (at + (static_cast<std::size_t>(img.width) + 7) / 8 > mask.size()) return;
    std::uint8_t* row = img.row(topDown ? r : img.height - 1 - r);
    for (int x = 0; x < img.width; ++x)
      if (mask[at + static_cast<std::size_t>(x) / 8] & (0x80 >> (x % 8)))
        row[static_cast<std::size_t>(x) * Image::kBytesPerPixel + 3] = 0;
  }
}

// A bitmap entry: its own alpha where it has any, else the AND mask.
DecodeResult DecodeBitmapEntry(std::span<const std::uint8_t> dib, const Limits& limits,
                               const DecodeProgress& progress) {
  auto bitmap = AsBitmapFile(dib);
  if (!bitmap) return bitmap.error();
  std::span<const std::uint8_t> file = bitmap->file;
  auto bmp = DecodeBmpKeepingAlpha(file, limits, progress, BmpFourthByte::kAlpha);
  if (!bmp) return bmp.error();
  Image& img = bmp->image;
  if (!bmp->hasAlpha) ApplyAndMask(file.subspan(bitmap->maskOffset), bitmap->topDown, img);
  BlendStraightOverGreyBox(img.pixels);
  return std::move(img);
}

// Size and depth from an entry's own header.
Result<ImageInfo> EntryInfo(const IcoEntry& e, const Limits& limits) {
  if (e.png) return ReadPngInfo(e.data, limits);
  auto bitmap = AsBitmapFile(e.data);
  if (!bitmap) return bitmap.error();
  auto h = ParseBmpHeader(bitmap->file, limits, BmpFourthByte::kAlpha);
  if (!h) return h.error();
  return h->info;
}

// Every entry whose data lies inside the file and whose header reads,
// best first: the largest picture, then the deepest, then the earliest.
Result<std::vector<IcoEntry>> ReadDirectory(std::span<const std::uint8_t> data,
                                            const Limits& limits) {
  if (!ProbeIco(data)) return ImageError::kCorrupt;
  ByteReader r(data, 4);
  int count = r.u16le();                     // number of images
  std::vector<IcoEntry> entries;
  ImageError firstError = ImageError::kNone;
  for (int i = 0; i < count; ++i) {
    r.skip(8);                               // width, height, colours, reserved, planes, bits:
                                             // the image's own header is trusted instead
    std::uint32_t size = r.u32le();          // bytes of the image
    std::uint32_t offset = r.u32le();        // where they start
    if (!r.ok()) return firstError != ImageError::kNone ? firstError : ImageError::kTruncated;
    IcoEntry e;
    if (offset < kDirHeaderSize + kDirEntrySize || offset > data.size() ||
        size > data.size() - offset) {
      if (firstError == ImageError::kNone) firstError = ImageError::kTruncated;
      continue;
    }
    e.data = data.subspan(offset, size);
    e.png = IsPng(e.data);
    auto info = EntryInfo(e, limits);
    if (!info) {
      if (firstError == ImageError::kNone) firstError = info.error();
      continue;
    }
    e.info = info.value();
    entries.push_back(e);
  }
  if (entries.empty()) return firstError != ImageError::kNone ? firstError : ImageError::kCorrupt;
  std::stable_sort(entries.begin(), entries.end(), [](const IcoEntry& a, const IcoEntry& b) {
    std::uint64_t areaA = std::uint64_t(a.info.width) * std::uint64_t(a.info.height);
    std::uint64_t areaB = std::uint64_t(b.info.width) * std::uint64_t(b.info.height);
    if (areaA != areaB) return areaA > areaB;
    return a.info.colorDepth > b.info.colorDepth;
  });
  return entries;
}

}  // namespace

bool ProbeIco(std::span<const std::uint8_t> data) {
  return data.size() >= 6 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0 &&
         (data[4] != 0 || data[5] != 0);
}

// The facts of the picture a decode gives. An entry's own header can claim
// another size than its pixels give, and a broken best entry gives way to
// the next one, so only a decode tells; icons are small enough for that.
InfoResult ReadIcoInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  DecodeResult decoded = DecodeIco(data, limits, {});
  if (!decoded) return decoded.error();
  return ImageInfo{decoded->width, decoded->height, decoded->colorDepth};
}

DecodeResult DecodeIco(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  auto entries = ReadDirectory(data, limits);
  if (!entries) return entries.error();
  // The best entry whose pixels decode; a broken one gives way to the next.
  ImageError first = ImageError::kNone;
  for (const IcoEntry& e : entries.value()) {
    DecodeResult r = e.png ? DecodePng(e.data, limits, progress)
                           : DecodeBitmapEntry(e.data, limits, progress);
    if (r) {
      r->colorDepth = kRenderedDepth;
      r->palette.clear();
      return r;
    }
    if (IsBrokenOff(r.error())) return r;
    if (first == ImageError::kNone) first = r.error();
  }
  return first;
}

std::span<const ContentDecoder> IcoContentDecoders() {
  static const ContentDecoder kIco[] = {{"ico", ProbeIco, ReadIcoInfo, DecodeIco}};
  return kIco;
}

}  // namespace lumadex::imaging
