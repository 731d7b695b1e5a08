// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/gif.h"
#include "imaging/gif_lzw.h"
#include "imaging/grey_box.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

struct GifSource {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  bool ranOut = false;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  std::size_t want = n > 0 ? static_cast<std::size_t>(n) : 0;
  std::size_t take = std::min(want, src->data.size() - src->pos);
  if (take < want) src->ranOut = true;
  std::memcpy(out, src->data.data() + src->pos, take);
  src->pos += take;
  return static_cast<int>(take);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

ImageError ErrorOf(int gifError, const GifSource& src) {
  if (src.ranOut) return ImageError::kTruncated;
  switch (gifError) {
    case D_GIF_ERR_NOT_ENOUGH_MEM: return ImageError::kNoMemory;
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON: return ImageError::kTruncated;
    default: return ImageError::kCorrupt;
  }
}

// What the records before the first picture and its descriptor tell.
struct GifFrame {
  ImageInfo canvas;
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int transparent = -1;
  std::vector<Rgb> colors;  // the map in use, transparent entry as grey box
  // A frame with codes wider than giflib reads: its minimum code size and
  // where its data sub-blocks start (0 for a frame giflib reads).
  int wideCodeSize = 0;
  std::size_t wideData = 0;
};

// The colours of the map in use. A file with neither a global nor a local
// map takes each index as a grey level, as other readers do.
std::vector<Rgb> ColorsOf(const GifColorType* map, int count, int transparent) {
  std::vector<Rgb> colors;
  if (!map) count = 256;
  for (int i = 0; i < count; ++i) {
    auto grey = static_cast<std::uint8_t>(i);
    Rgb c = map ? Rgb{map[i].Red, map[i].Green, map[i].Blue} : Rgb{grey, grey, grey};
    colors.push_back(i == transparent ? kGreyBox : c);
  }
  return colors;
}

constexpr std::size_t kDescriptorSize = 9;  // left, top, width, height, flags

// giflib refuses a frame whose minimum code size is over 8 bits after it
// has read the frame's descriptor, its local map and the code size byte.
// The code size when that byte is where it stopped, else -1. `desc` is
// where the descriptor starts, after its ',' introducer.
int CodeSizeThatStoppedGiflib(const GifSource& src, std::size_t desc) {
  const auto& d = src.data;
  if (src.ranOut || desc + kDescriptorSize > d.size()) return -1;
  const std::uint8_t flags = d[desc + 8];
  const std::size_t localMap = flags & 0x80 ? 3u << ((flags & 7) + 1) : 0u;
  const std::size_t codeSizeAt = desc + kDescriptorSize + localMap;
  if (codeSizeAt >= d.size() || src.pos != codeSizeAt + 1) return -1;
  return d[codeSizeAt] > 8 ? d[codeSizeAt] : -1;
}

// The descriptor of a frame with 9- to 11-bit codes, read from the bytes;
// GifLzwReader reads its data.
void ReadWideCodeFrame(const GifSource& src, std::size_t desc, int codeSize,
                       const ColorMapObject* global, GifFrame& f) {
  const auto& d = src.data;
  auto u16 = [&](std::size_t at) { return d[at] | d[at + 1] << 8; };
  const std::uint8_t flags = d[desc + 8];
  const bool local = flags & 0x80;
  const int localCount = 2 << (flags & 7);
  f.left = u16(desc);
  f.top = u16(desc + 2);
  f.width = u16(desc + 4);
  f.height = u16(desc + 6);
  f.interlaced = flags & 0x40;
  f.wideCodeSize = codeSize;
  f.wideData = desc + kDescriptorSize + (local ? 3u * localCount : 0u) + 1;
  if (local) {
    std::vector<GifColorType> map(static_cast<std::size_t>(localCount));
    for (std::size_t i = 0; i < map.size(); ++i)
      map[i] = {d[desc + kDescriptorSize + 3 * i], d[desc + kDescriptorSize + 3 * i + 1],
                d[desc + kDescriptorSize + 3 * i + 2]};
    f.colors = ColorsOf(map.data(), localCount, f.transparent);
    f.canvas.colorDepth = (flags & 7) + 1;
  } else {
    f.colors = ColorsOf(global ? global->Colors : nullptr, global ? global->ColorCount : 0,
                        f.transparent);
    f.canvas.colorDepth = global ? global->BitsPerPixel : 8;
  }
}

// Reads up to the first image descriptor; checks every size on the way.
ImageError ReadFrame(GifFileType* gif, const GifSource& src, const Limits& limits, GifFrame& f) {
  if (gif->SWidth > limits.maxWidth || gif->SHeight > limits.maxHeight) return ImageError::kBadSize;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return ErrorOf(gif->Error, src);
    if (type == TERMINATE_RECORD_TYPE) return ImageError::kCorrupt;  // no picture at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return ErrorOf(gif->Error, src);
      // Graphic control: length 4, flags (bit 0: transparency), delay, index.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1))
        f.transparent = block[4];
      while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return ErrorOf(gif->Error, src);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return ImageError::kCorrupt;
    const std::size_t desc = src.pos;
    if (DGifGetImageDesc(gif) == GIF_OK) break;
    const int codeSize = CodeSizeThatStoppedGiflib(src, desc);
    if (codeSize < 0) return ErrorOf(gif->Error, src);
    if (codeSize > kGifWideCodeMax) return ImageError::kCorrupt;  // codes past 12 bits
    ReadWideCodeFrame(src, desc, codeSize, gif->SColorMap, f);
    break;
  }
  if (f.wideCodeSize == 0) {
    const GifImageDesc& d = gif->Image;
    f.left = d.Left;
    f.top = d.Top;
    f.width = d.Width;
    f.height = d.Height;
    f.interlaced = d.Interlace;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (map && map->ColorCount <= 0) return ImageError::kCorrupt;
    f.canvas.colorDepth = map ? map->BitsPerPixel : 8;
    f.colors = ColorsOf(map ? map->Colors : nullptr, map ? map->ColorCount : 0, f.transparent);
  }
  if (ImageError e = CheckPictureSize(f.width, f.height, limits); e != ImageError::kNone) return e;
  // The picture is the logical screen; a frame reaching past it is cut
  // off there. Only a file without a screen size takes the frame's.
  f.canvas.width = gif->SWidth > 0 ? gif->SWidth : f.left + f.width;
  f.canvas.height = gif->SHeight > 0 ? gif->SHeight : f.top + f.height;
  if (ImageError e = CheckPictureSize(f.canvas.width, f.canvas.height, limits);
      e != ImageError::kNone)
    return e;
  return ImageError::kNone;
}

// An LZW code is at least two bits and gives at most 4096 pixels, so data
// shorter than that bound cannot fill the frame.
bool TooShortForFrame(const GifFrame& f, std::size_t bytes) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(f.width) * static_cast<std::uint64_t>(f.height);
  return MaxDecodedUnits(bytes, 1, 4 * 4096) < pixels;
}

GifFile Open(GifSource& src, ImageError& error) {
  int gifError = 0;
  GifFile gif(DGifOpen(&src, ReadGifBytes, &gifError));
  if (!gif) error = ErrorOf(gifError, src);
  return gif;
}

// The rows of the frame in the order the file stores them.
std::vector<int> RowOrder(const GifFrame& f) {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(f.height));
  if (!f.interlaced) {
    for (int y = 0; y < f.height; ++y) rows.push_back(y);
    return rows;
  }
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < f.height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

// The screen outside the first frame is transparent: browsers and other
// readers leave it clear rather than paint the background colour, so it
// shows the grey box.
ImageError DecodeRows(GifFileType* gif, const GifSource& src, const GifFrame& f, Image& img,
                      const DecodeProgress& progress) {
  for (int y = 0; y < img.height; ++y) {
    std::uint8_t* row = img.row(y);
    for (int x = 0; x < img.width; ++x) PutPixel(row + x * Image::kBytesPerPixel, kGreyBox);
  }
  std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
  std::unique_ptr<GifLzwReader> wide;
  if (f.wideCodeSize)
    wide = std::make_unique<GifLzwReader>(src.data.subspan(f.wideData), f.wideCodeSize);
  RowTicker ticker(progress);
  for (int y : RowOrder(f)) {
    if (wide) {
      if (ImageError e = wide->read(line); e != ImageError::kNone) return e;
    } else if (DGifGetLine(gif, line.data(), f.width) != GIF_OK) {
      return ErrorOf(gif->Error, src);
    }
    for (GifPixelType index : line)
      if (index >= f.colors.size()) return ImageError::kCorrupt;
    if (f.top + y < img.height) {
      std::uint8_t* out = img.row(f.top + y);
      for (int x = 0; x < f.width && f.left + x < img.width; ++x)
        PutPixel(out + static_cast<std::size_t>(f.left + x) * Image::kBytesPerPixel,
                 f.colors[line[static_cast<std::size_t>(x)]]);
    }
    if (!ticker.rowDone()) return ImageError::kBrokenOff;
  }
  return ImageError::kNone;
}

// Opens the file and reads the description of its first frame.
ImageError OpenFirstFrame(GifSource& src, const Limits& limits, GifFile& gif, GifFrame& frame) {
  if (!ProbeGif(src.data)) return ImageError::kCorrupt;
  ImageError error = ImageError::kNone;
  gif = Open(src, error);
  if (!gif) return error;
  return ReadFrame(gif.get(), src, limits, frame);
}

}  // namespace

bool ProbeGif(std::span<const std::uint8_t> data) {
  return data.size() >= 6 && (std::memcmp(data.data(), "GIF87a", 6) == 0 ||
                              std::memcmp(data.data(), "GIF89a", 6) == 0);
}

InfoResult ReadGifInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  GifSource src{data};
  GifFile gif;
  GifFrame frame;
  if (ImageError e = OpenFirstFrame(src, limits, gif, frame); e != ImageError::kNone) return e;
  return frame.canvas;
}

DecodeResult DecodeGif(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  GifSource src{data};
  GifFile gif;
  GifFrame frame;
  if (ImageError e = OpenFirstFrame(src, limits, gif, frame); e != ImageError::kNone) return e;
  if (TooShortForFrame(frame, data.size())) return ImageError::kTruncated;
  auto img = AllocateImage(frame.canvas);
  if (!img) return img;
  try {
    if (ImageError e = DecodeRows(gif.get(), src, frame, img.value(), progress);
        e != ImageError::kNone)
      return e;
  } catch (const std::bad_alloc&) {
    return ImageError::kNoMemory;
  }
  if (frame.canvas.colorDepth <= 8) img->palette = frame.colors;
  return img;
}

}  // namespace lumadex::imaging
