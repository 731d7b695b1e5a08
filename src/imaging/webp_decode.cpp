// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/exif.h"
#include "imaging/library_rows.h"
#include "imaging/module_codecs.h"
#include "imaging/orientation.h"
#include "imaging/picture_size.h"
#include "imaging/webp.h"

namespace lumadex::imaging {
namespace {

// Each libwebp object gets a deleter for std::unique_ptr, so every early return below frees what
// was opened.
struct DemuxDeleter {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
using Demux = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

struct IDecDeleter {
  void operator()(WebPIDecoder* d) const { WebPIDelete(d); }
};
struct AnimDeleter {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// What the container tells: the canvas, the flags and the metadata chunks.
struct WebpFile {
  // Kept alive after OpenWebp, because the metadata is copied out of it later and it points into
  // the caller's data.
  Demux demux;
  int width = 0;
  int height = 0;
  // The extended header's format flags; a simple file without that header leaves none set here.
  std::uint32_t flags = 0;
  // Stays empty when the file has no ICCP chunk.
  std::vector<std::uint8_t> icc;
  // 1 stays when there is no EXIF chunk.
  int orientation = 1;
};

// Copies the first chunk of that kind, since libwebp numbers chunks from 1. The result is empty
// when there is none.
std::vector<std::uint8_t> ChunkBytes(WebPDemuxer* d, const char* fourcc) {
  WebPChunkIterator it;
  std::vector<std::uint8_t> out;
  if (WebPDemuxGetChunk(d, fourcc, 1, &it)) out.assign(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
  // Released whether or not the chunk was found.
  WebPDemuxReleaseChunkIterator(&it);
  return out;
}

// The EXIF chunk holds a TIFF structure, by most writers without the
// "Exif\0\0" lead of a JPEG segment that the EXIF reader expects.
int OrientationOf(const std::vector<std::uint8_t>& exif) {
  // A chunk starting with the lead is passed on as it is. Otherwise the 6 lead bytes are put in
  // front, so a 100-byte chunk becomes 106 bytes.
  static constexpr std::uint8_t kLead[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (exif.size() >= 6 && std::memcmp(exif.data(), kLead, 6) == 0) return ExifOrientation(exif);
  std::vector<std::uint8_t> led(kLead, kLead + 6);
  led.insert(led.end(), exif.begin(), exif.end());
  return ExifOrientation(led);
}

// Parses the container; the picture's size is checked before anything
// the size of the picture is allocated.
ImageError OpenWebp(std::span<const std::uint8_t> data, const Limits& limits, WebpFile& f) {
  if (!ProbeWebp(data)) return ImageError::kCorrupt;
  WebPData wd{data.data(), data.size()};
  // WebPDemuxPartial also takes data that ends early, so the canvas size can still be read from a
  // cut-short file.
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  f.demux.reset(WebPDemuxPartial(&wd, &state));
  if (state == WEBP_DEMUX_PARSE_ERROR) return ImageError::kCorrupt;
  // A null demuxer while the header is still being parsed means the data stops inside the header.
  if (!f.demux) return state == WEBP_DEMUX_PARSING_HEADER ? ImageError::kTruncated : ImageError::kCorrupt;
  // Clamped before the cast so that a huge 32-bit size cannot wrap to a negative int;
  // CheckPictureSize then judges it.
  f.width = static_cast<int>(std::min<std::uint32_t>(WebPDemuxGetI(f.demux.get(), WEBP_FF_CANVAS_WIDTH), INT32_MAX));
  f.height = static_cast<int>(std::min<std::uint32_t>(WebPDemuxGetI(f.demux.get(), WEBP_FF_CANVAS_HEIGHT), INT32_MAX));
  f.flags = WebPDemuxGetI(f.demux.get(), WEBP_FF_FORMAT_FLAGS);
  if (ImageError e = CheckPictureSize(f.width, f.height, limits); e != ImageError::kNone) return e;
  // Coming after the size check, an oversized file that is also cut short reports the size error.
  if (state != WEBP_DEMUX_DONE) return ImageError::kTruncated;
  if (f.flags & ICCP_FLAG) f.icc = ChunkBytes(f.demux.get(), "ICCP");
  if (f.flags & EXIF_FLAG) f.orientation = OrientationOf(ChunkBytes(f.demux.get(), "EXIF"));
  return ImageError::kNone;
}

// A still picture, decoded straight into the picture's rows in slices, so
// that progress is told (and a stop obeyed) while libwebp works.
ImageError DecodeStill(std::span<const std::uint8_t> data, Image& img, RowTicker& ticker) {
  WebPDecBuffer out;
  // A false return means the buffer cannot be set up with this libwebp, which is reported as
  // unsupported.
  if (!WebPInitDecBuffer(&out)) return ImageError::kUnsupported;
  out.colorspace = MODE_BGRA;
  // libwebp writes into img.pixels itself, using its stride and size, and allocates no output of
  // its own.
  out.is_external_memory = 1;
  out.u.RGBA.rgba = img.pixels.data();
  out.u.RGBA.stride = static_cast<int>(img.stride());
  out.u.RGBA.size = img.pixels.size();
  std::unique_ptr<WebPIDecoder, IDecDeleter> idec(WebPINewDecoder(&out));
  if (!idec) return ImageError::kNoMemory;
  // With 64 KiB slices, a 200 KiB file is appended as 64, 64, 64 and 8 KiB, and progress is
  // checked after each slice.
  constexpr std::size_t kSlice = 64 * 1024;
  int rowsTold = 0;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t n = std::min(kSlice, data.size() - at);
    VP8StatusCode s = WebPIAppend(idec.get(), data.data() + at, n);
    at += n;
    // SUSPENDED means libwebp wants more data, so only other codes end the loop.
    if (s != VP8_STATUS_OK && s != VP8_STATUS_SUSPENDED) {
      if (s == VP8_STATUS_OUT_OF_MEMORY) return ImageError::kNoMemory;
      if (s == VP8_STATUS_UNSUPPORTED_FEATURE) return ImageError::kUnsupported;
      // A bitstream error once every byte has been appended counts as data that ended early.
      if (s == VP8_STATUS_BITSTREAM_ERROR && at >= data.size()) return ImageError::kTruncated;
      return ImageError::kCorrupt;
    }
    int lastY = 0;
    // lastY is the count of rows decoded so far; the ticker gets one call for each row not yet
    // told.
    WebPIDecGetRGB(idec.get(), &lastY, nullptr, nullptr, nullptr);
    for (; rowsTold < lastY; ++rowsTold)
      if (!ticker.rowDone()) return ImageError::kBrokenOff;
    // OK means libwebp has finished; fewer decoded rows than the height count as truncated.
    if (s == VP8_STATUS_OK) return rowsTold == img.height ? ImageError::kNone : ImageError::kTruncated;
  }
  // Reached when every slice was appended but libwebp still waits for more.
  return ImageError::kTruncated;
}

// An animation's first frame on its canvas, composed by libwebp.
ImageError DecodeFirstFrame(std::span<const std::uint8_t> data, Image& img, RowTicker& ticker) {
  WebPAnimDecoderOptions opt;
  if (!WebPAnimDecoderOptionsInit(&opt)) return ImageError::kUnsupported;
  opt.color_mode = MODE_RGBA;
  // Threads off: the frame is decoded on this thread.
  opt.use_threads = 0;
  WebPData wd{data.data(), data.size()};
  std::unique_ptr<WebPAnimDecoder, AnimDeleter> dec(WebPAnimDecoderNew(&wd, &opt));
  if (!dec) return ImageError::kCorrupt;
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  // The first GetNext composes frame one on the full canvas. That canvas belongs to the decoder,
  // so it is copied before dec is destroyed on return.
  if (!WebPAnimDecoderGetNext(dec.get(), &canvas, &timestamp) || !canvas) return ImageError::kCorrupt;
  return CopyRgbaRows(img, RgbaRows{canvas, img.stride(), 8}, ticker);
}

}  // namespace

namespace codec {

InfoResult ReadWebpInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  WebpFile f;
  if (ImageError e = OpenWebp(data, limits, f); e != ImageError::kNone) return e;
  ImageInfo info{f.width, f.height, 24};
  // The extended header's alpha flag settles the depth.
  if (f.flags & ALPHA_FLAG) {
    info.colorDepth = 32;
  } else {
    // A simple file (no extended header) tells its alpha in the bitstream.
    WebPBitstreamFeatures feat;
    if (WebPGetFeatures(data.data(), data.size(), &feat) == VP8_STATUS_OK && feat.has_alpha)
      info.colorDepth = 32;
  }
  // When SwapsSides holds for the orientation, a 640×480 canvas is reported as 480×640.
  if (SwapsSides(f.orientation)) std::swap(info.width, info.height);
  return info;
}

DecodeResult DecodeWebp(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress) {
  WebpFile f;
  if (ImageError e = OpenWebp(data, limits, f); e != ImageError::kNone) return e;
  // The data is parsed a second time here, only to learn the depth.
  InfoResult info = codec::ReadWebpInfo(data, limits);
  if (!info) return info.error();
  // Allocated at the stored size. The orientation is handed to FinishFrame below.
  DecodeResult img = AllocateImage(ImageInfo{f.width, f.height, info->colorDepth});
  if (!img) return img.error();
  RowTicker ticker(progress);
  // The animation flag decides between composing the first frame and decoding a still picture.
  const bool animated = (f.flags & ANIMATION_FLAG) != 0;
  ImageError e = animated ? DecodeFirstFrame(data, img.value(), ticker)
                          : DecodeStill(data, img.value(), ticker);
  if (e != ImageError::kNone) return e;
  FrameFinish finish;
  finish.icc = f.icc;
  finish.alpha = true;  // libwebp writes 255 where the file has no alpha
  finish.orientation = f.orientation;
  return FinishFrame(std::move(img).value(), finish);
}

}  // namespace codec
}  // namespace lumadex::imaging
