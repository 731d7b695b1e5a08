// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <jxl/decode.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/jxl.h"
#include "imaging/library_rows.h"
#include "imaging/module_codecs.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

struct DecoderDeleter {
  void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDeleter>;

// What the header says, upright.
struct JxlFacts {
  ImageInfo info;
  bool alpha = false;
};

JxlFacts FactsOf(const JxlBasicInfo& b) {
  JxlFacts f;
  int w = static_cast<int>(std::min<std::uint32_t>(b.xsize, INT32_MAX));
  int h = static_cast<int>(std::min<std::uint32_t>(b.ysize, INT32_MAX));
  if (b.orientation >= JXL_ORIENT_TRANSPOSE) std::swap(w, h);
  f.alpha = b.alpha_bits != 0;
  const int channels = static_cast<int>(b.num_color_channels) + (f.alpha ? 1 : 0);
  f.info = ImageInfo{w, h, static_cast<int>(b.bits_per_sample) * channels};
  return f;
}

// True when the pixels come out in sRGB already (or in grey, which needs
// no conversion).
bool NeedsNoConversion(const JxlDecoder* dec) {
  JxlColorEncoding c;
  if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &c) != JXL_DEC_SUCCESS)
    return false;
  if (c.color_space == JXL_COLOR_SPACE_GRAY) return true;
  return c.color_space == JXL_COLOR_SPACE_RGB && c.white_point == JXL_WHITE_POINT_D65 &&
         c.primaries == JXL_PRIMARIES_SRGB && c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

std::vector<std::uint8_t> DataProfile(const JxlDecoder* dec) {
  std::vector<std::uint8_t> icc;
  if (NeedsNoConversion(dec)) return icc;
  std::size_t size = 0;
  if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS)
    return icc;
  icc.resize(size);
  if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(), size) !=
      JXL_DEC_SUCCESS)
    icc.clear();
  return icc;
}

// libjxl's peak for a frame, in bytes for each pixel, with the picture it
// writes into: measured from 4 (a frame upsampled by 8) to 6.6 (a lossy
// photograph) at 12 and 64 megapixels by bench/decode-peak.sh.
constexpr std::uint64_t kJxlPeakBytesPerPixel = 8;

// Runs libjxl up to the first full frame (or only the header). libjxl
// writes R, G, B, A bytes straight into the picture, which has the same
// size and stride, and the rows are turned to B, G, R, A in place: no
// frame-sized buffer beside the picture. Nothing the size of the picture
// is allocated before the header's size has passed the limits and the
// decode's peak the memory budget.
struct JxlJob {
  JxlFacts facts;
  std::vector<std::uint8_t> icc;
  DecodeResult picture = ImageError::kCorrupt;
};

ImageError RunJxl(std::span<const std::uint8_t> data, const Limits& limits, bool headerOnly, JxlJob& job) {
  if (!ProbeJxl(data)) return ImageError::kCorrupt;
  Decoder dec(JxlDecoderCreate(nullptr));
  if (!dec) return ImageError::kNoMemory;
  int events = JXL_DEC_BASIC_INFO;
  if (!headerOnly) events |= JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE;
  if (JxlDecoderSubscribeEvents(dec.get(), events) != JXL_DEC_SUCCESS) return ImageError::kCorrupt;
  if (JxlDecoderSetInput(dec.get(), data.data(), data.size()) != JXL_DEC_SUCCESS) return ImageError::kCorrupt;
  // Deep samples come as bytes too: libjxl rounds them to the nearest level.
  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  for (;;) {
    const JxlDecoderStatus s = JxlDecoderProcessInput(dec.get());
    switch (s) {
      case JXL_DEC_BASIC_INFO: {
        JxlBasicInfo b;
        if (JxlDecoderGetBasicInfo(dec.get(), &b) != JXL_DEC_SUCCESS) return ImageError::kCorrupt;
        job.facts = FactsOf(b);
        if (ImageError e = CheckPictureSize(job.facts.info.width, job.facts.info.height, limits);
            e != ImageError::kNone)
          return e;
        if (headerOnly) return ImageError::kNone;
        if (ImageError e =
                CheckDecodeMemory(job.facts.info.width, job.facts.info.height, kJxlPeakBytesPerPixel, limits);
            e != ImageError::kNone)
          return e;
        break;
      }
      case JXL_DEC_COLOR_ENCODING:
        job.icc = DataProfile(dec.get());
        break;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        if (job.picture) return ImageError::kCorrupt;  // a second frame before the first was done
        std::size_t size = 0;
        if (JxlDecoderImageOutBufferSize(dec.get(), &format, &size) != JXL_DEC_SUCCESS) return ImageError::kCorrupt;
        job.picture = AllocateImage(job.facts.info);
        if (!job.picture) return job.picture.error();
        std::vector<std::uint8_t>& pixels = job.picture->pixels;
        if (size != pixels.size()) return ImageError::kCorrupt;
        if (JxlDecoderSetImageOutBuffer(dec.get(), &format, pixels.data(), size) != JXL_DEC_SUCCESS)
          return ImageError::kCorrupt;
        break;
      }
      case JXL_DEC_FULL_IMAGE:  // the first frame is all we show
      case JXL_DEC_SUCCESS:
        if (headerOnly) return ImageError::kNone;
        return job.picture ? ImageError::kNone : ImageError::kCorrupt;
      case JXL_DEC_NEED_MORE_INPUT:
        return ImageError::kTruncated;
      default:
        return ImageError::kCorrupt;
    }
  }
}

// R, G, B, A to B, G, R, A, one tick a row. kBrokenOff when the callback
// says stop.
ImageError SwapToBgra(Image& img, const DecodeProgress& progress) {
  RowTicker ticker(progress);
  for (int y = 0; y < img.height; ++y) {
    std::uint8_t* p = img.row(y);
    for (int x = 0; x < img.width; ++x, p += Image::kBytesPerPixel) std::swap(p[0], p[2]);
    if (!ticker.rowDone()) return ImageError::kBrokenOff;
  }
  return ImageError::kNone;
}

}  // namespace

namespace codec {

InfoResult ReadJxlInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  JxlJob job;
  if (ImageError e = RunJxl(data, limits, true, job); e != ImageError::kNone) return e;
  return job.facts.info;
}

DecodeResult DecodeJxl(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  JxlJob job;
  if (ImageError e = RunJxl(data, limits, false, job); e != ImageError::kNone) return e;
  if (ImageError e = SwapToBgra(job.picture.value(), progress); e != ImageError::kNone) return e;
  FrameFinish finish;
  finish.icc = job.icc;
  finish.alpha = job.facts.alpha;
  return FinishFrame(std::move(job.picture).value(), finish);
}

}  // namespace codec
}  // namespace lumadex::imaging
