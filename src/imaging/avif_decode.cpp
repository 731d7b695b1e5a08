// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <avif/avif.h>

#include <algorithm>
#include <array>
#include <memory>

#include "imaging/avif.h"
#include "imaging/iso_brands.h"
#include "imaging/library_rows.h"
#include "imaging/module_codecs.h"
#include "imaging/orientation.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

struct DecoderDeleter {
  void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDeleter>;

ImageError ErrorOf(avifResult r) {
  switch (r) {
    case AVIF_RESULT_TRUNCATED_DATA:
      return ImageError::kTruncated;
    case AVIF_RESULT_OUT_OF_MEMORY:
      return ImageError::kNoMemory;
    case AVIF_RESULT_UNSUPPORTED_DEPTH:
    case AVIF_RESULT_NO_CODEC_AVAILABLE:
    case AVIF_RESULT_NOT_IMPLEMENTED:
      return ImageError::kUnsupported;
    default:
      return ImageError::kCorrupt;
  }
}

// libavif's error for a file cut short depends on where the cut falls; a
// box that runs past the end tells it plainly.
ImageError ErrorOf(avifResult r, std::span<const std::uint8_t> data) {
  const ImageError mapped = ErrorOf(r);
  return mapped == ImageError::kCorrupt && IsoBoxesRunPastEnd(data) ? ImageError::kTruncated : mapped;
}

int OrientationOf(const avifImage& img) {
  const int turns = (img.transformFlags & AVIF_TRANSFORM_IROT) ? img.irot.angle : 0;
  const int mirror = (img.transformFlags & AVIF_TRANSFORM_IMIR) ? img.imir.mode : -1;
  return OrientationOfIrotImir(turns, mirror);
}

// Parses the container: the sizes, depth and colour facts are known after
// this, and no pixel memory is taken yet. The picture's size is checked
// here against the caller's limits; libavif's own dimension limit is off
// so that an oversized picture gets the caller's error.
ImageError OpenAvif(std::span<const std::uint8_t> data, const Limits& limits, Decoder& dec) {
  if (!ProbeAvif(data)) return ImageError::kCorrupt;
  dec.reset(avifDecoderCreate());
  if (!dec) return ImageError::kNoMemory;
  dec->maxThreads = 1;
  // The sizes the file claims are checked before libavif reads it, so that
  // a picture beyond the caller's limits gets the caller's error; libavif
  // and the AV1 decoder are then held to the same budget.
  if (auto claimed = LargestIspe(data)) {
    const std::uint32_t w = std::min<std::uint32_t>(claimed->width, INT32_MAX);
    const std::uint32_t h = std::min<std::uint32_t>(claimed->height, INT32_MAX);
    if (ImageError e = CheckPictureSize(static_cast<int>(w), static_cast<int>(h), limits); e != ImageError::kNone)
      return e;
  }
  dec->imageDimensionLimit = 0;
  dec->imageSizeLimit = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(limits.maxPixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
  dec->ignoreXMP = AVIF_TRUE;
  if (avifResult r = avifDecoderSetIOMemory(dec.get(), data.data(), data.size()); r != AVIF_RESULT_OK)
    return ErrorOf(r, data);
  if (avifResult r = avifDecoderParse(dec.get()); r != AVIF_RESULT_OK) return ErrorOf(r, data);
  const avifImage& img = *dec->image;
  if (img.width > INT32_MAX || img.height > INT32_MAX) return ImageError::kBadSize;
  return CheckPictureSize(static_cast<int>(img.width), static_cast<int>(img.height), limits);
}

ImageInfo InfoOf(const avifDecoder& dec) {
  const avifImage& img = *dec.image;
  ImageInfo info{static_cast<int>(img.width), static_cast<int>(img.height),
                 static_cast<int>(img.depth) * (dec.alphaPresent ? 4 : 3)};
  if (img.yuvFormat == AVIF_PIXEL_FORMAT_YUV400) info.colorDepth = static_cast<int>(img.depth) * (dec.alphaPresent ? 2 : 1);
  if (SwapsSides(OrientationOf(img))) std::swap(info.width, info.height);
  return info;
}

// The peak of a decode, in bytes for each pixel: the AV1 decoder's frame
// (Y, U and V at the file's depth and chroma, and alpha), taken twice for
// the decoder's own working copies, then the picture (4 bytes), and for
// deep pictures the 16-bit RGBA rows converted before rounding (8 bytes).
std::uint64_t AvifPeakBytesPerPixel(const avifDecoder& dec) {
  const avifImage& img = *dec.image;
  const std::uint64_t sample = img.depth > 8 ? 2 : 1;
  std::uint64_t quarters = 4;  // luma, in quarters of a sample a pixel
  switch (img.yuvFormat) {
    case AVIF_PIXEL_FORMAT_YUV444: quarters += 8; break;
    case AVIF_PIXEL_FORMAT_YUV422: quarters += 4; break;
    case AVIF_PIXEL_FORMAT_YUV420: quarters += 2; break;
    default: break;
  }
  if (dec.alphaPresent) quarters += 4;
  const std::uint64_t frame = (sample * quarters + 3) / 4;
  return 2 * frame + Image::kBytesPerPixel + (img.depth > 8 ? 8 : 0);
}

}  // namespace

namespace codec {

InfoResult ReadAvifInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  Decoder dec;
  if (ImageError e = OpenAvif(data, limits, dec); e != ImageError::kNone) return e;
  return InfoOf(*dec);
}

DecodeResult DecodeAvif(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress) {
  Decoder dec;
  if (ImageError e = OpenAvif(data, limits, dec); e != ImageError::kNone) return e;
  const ImageInfo info = InfoOf(*dec);
  if (ImageError e = CheckDecodeMemory(info.width, info.height, AvifPeakBytesPerPixel(*dec), limits);
      e != ImageError::kNone)
    return e;
  if (avifResult r = avifDecoderNextImage(dec.get()); r != AVIF_RESULT_OK) return ErrorOf(r, data);
  const avifImage& frame = *dec->image;
  DecodeResult img = AllocateImage(
      ImageInfo{static_cast<int>(frame.width), static_cast<int>(frame.height), info.colorDepth});
  if (!img) return img.error();

  RowTicker ticker(progress);
  if (frame.depth <= 8) {
    // Eight-bit pictures are converted straight into the picture, in its
    // own B, G, R, A order: no second buffer, no copy.
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &frame);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.alphaPremultiplied = AVIF_FALSE;
    rgb.pixels = img->pixels.data();
    rgb.rowBytes = static_cast<std::uint32_t>(img->stride());
    if (avifResult r = avifImageYUVToRGB(&frame, &rgb); r != AVIF_RESULT_OK) return ErrorOf(r, data);
    for (int y = 0; y < img->height; ++y)
      if (!ticker.rowDone()) return ImageError::kBrokenOff;
  } else {
    // Deep pictures come out at their own depth and are rounded here.
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &frame);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = frame.depth;
    rgb.alphaPremultiplied = AVIF_FALSE;
    avifRGBImageAllocatePixels(&rgb);
    if (!rgb.pixels) return ImageError::kNoMemory;
    std::unique_ptr<avifRGBImage, void (*)(avifRGBImage*)> owned(&rgb, avifRGBImageFreePixels);
    if (avifResult r = avifImageYUVToRGB(&frame, &rgb); r != AVIF_RESULT_OK) return ErrorOf(r, data);
    if (ImageError e = CopyRgbaRows(img.value(), RgbaRows{rgb.pixels, rgb.rowBytes, static_cast<int>(rgb.depth)}, ticker);
        e != ImageError::kNone)
      return e;
  }

  FrameFinish finish;
  finish.icc = std::span<const std::uint8_t>(frame.icc.data, frame.icc.size);
  finish.coded = CodedColour{static_cast<int>(frame.colorPrimaries), static_cast<int>(frame.transferCharacteristics)};
  finish.alpha = dec->alphaPresent != AVIF_FALSE;
  finish.orientation = OrientationOf(frame);
  return FinishFrame(std::move(img).value(), finish);
}

}  // namespace codec
}  // namespace lumadex::imaging
