// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <jxl/decode.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/jxl.h"
#include "imaging/library_rows.h"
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
  int bits = 8;
  bool alpha = false;
};

JxlFacts FactsOf(const JxlBasicInfo& b) {
  JxlFacts f;
  int w = static_cast<int>(std::min<std::uint32_t>(b.xsize, INT32_MAX));
  int h = static_cast<int>(std::min<std::uint32_t>(b.ysize, INT32_MAX));
  if (b.orientation >= JXL_ORIENT_TRANSPOSE) std::swap(w, h);
  f.bits = static_cast<int>(std::clamp<std::uint32_t>(b.bits_per_sample, 1, 16));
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

// Runs libjxl up to the first full frame (or only the header). Nothing the
// size of the picture is allocated before the header's size has passed
// the limits.
struct JxlJob {
  JxlFacts facts;
  std::vector<std::uint8_t> rgba;
  std::vector<std::uint8_t> icc;
};

ImageError RunJxl(std::span<const std::uint8_t> data, const Limits& limits, bool headerOnly, JxlJob& job) {
  if (!ProbeJxl(data)) return ImageError::kCorrupt;
  Decoder dec(JxlDecoderCreate(nullptr));
  if (!dec) return ImageError::kNoMemory;
  int events = JXL_DEC_BASIC_INFO;
  if (!headerOnly) events |= JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE;
  if (JxlDecoderSubscribeEvents(dec.get(), events) != JXL_DEC_SUCCESS) return ImageError::kCorrupt;
  if (JxlDecoderSetInput(dec.get(), data.data(), data.size()) != JXL_DEC_SUCCESS) return ImageError::kCorrupt;
  JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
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
        if (job.facts.bits > 8) format.data_type = JXL_TYPE_UINT16;
        break;
      }
      case JXL_DEC_COLOR_ENCODING:
        job.icc = DataProfile(dec.get());
        break;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        std::size_t size = 0;
        if (JxlDecoderImageOutBufferSize(dec.get(), &format, &size) != JXL_DEC_SUCCESS) return ImageError::kCorrupt;
        const std::size_t expected = static_cast<std::size_t>(job.facts.info.width) * job.facts.info.height *
                                     (format.data_type == JXL_TYPE_UINT16 ? 8 : 4);
        if (size != expected) return ImageError::kCorrupt;
        try {
          job.rgba.resize(size);
        } catch (const std::bad_alloc&) {
          return ImageError::kNoMemory;
        }
        if (JxlDecoderSetImageOutBuffer(dec.get(), &format, job.rgba.data(), size) != JXL_DEC_SUCCESS)
          return ImageError::kCorrupt;
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        return ImageError::kNone;  // the first frame is all we show
      case JXL_DEC_SUCCESS:
        return headerOnly || !job.rgba.empty() ? ImageError::kNone : ImageError::kCorrupt;
      case JXL_DEC_NEED_MORE_INPUT:
        return ImageError::kTruncated;
      default:
        return ImageError::kCorrupt;
    }
  }
}

}  // namespace

bool ProbeJxl(std::span<const std::uint8_t> data) {
  const JxlSignature s = JxlSignatureCheck(data.data(), data.size());
  return s == JXL_SIG_CODESTREAM || s == JXL_SIG_CONTAINER;
}

InfoResult ReadJxlInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  JxlJob job;
  if (ImageError e = RunJxl(data, limits, true, job); e != ImageError::kNone) return e;
  return job.facts.info;
}

DecodeResult DecodeJxl(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  JxlJob job;
  if (ImageError e = RunJxl(data, limits, false, job); e != ImageError::kNone) return e;
  DecodeResult img = AllocateImage(job.facts.info);
  if (!img) return img.error();
  const int bits = job.facts.bits > 8 ? job.facts.bits : 8;
  const std::size_t stride = static_cast<std::size_t>(job.facts.info.width) * (bits > 8 ? 8 : 4);
  RowTicker ticker(progress);
  // libjxl scales deep samples to the full 16-bit range.
  if (ImageError e = CopyRgbaRows(img.value(), RgbaRows{job.rgba.data(), stride, bits > 8 ? 16 : 8}, ticker);
      e != ImageError::kNone)
    return e;
  job.rgba = {};
  FrameFinish finish;
  finish.icc = job.icc;
  finish.alpha = job.facts.alpha;
  return FinishFrame(std::move(img).value(), finish);
}

}  // namespace lumadex::imaging
