// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "imaging/color_profile.h"
#include "imaging/grey_box.h"
#include "imaging/picture_size.h"
#include "imaging/png.h"

namespace lumadex::imaging {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Everything one decode needs, outside the frame that calls setjmp (libpng
// leaves that frame by longjmp on any error).
struct PngJob {
  explicit PngJob(const DecodeProgress& p) : ticker(p) {}
  ~PngJob() { png_destroy_read_struct(&png, &info, nullptr); }

  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  bool ranOut = false;
  bool outOfMemory = false;
  const Limits* limits = nullptr;
  bool headerOnly = false;
  ImageInfo imageInfo;
  bool hasAlpha = false;
  std::vector<Rgb> palette;
  Image image;
  std::optional<SrgbConversion> colour;
  RowTicker ticker;
};

void ReadData(png_structp png, png_bytep out, std::size_t n) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (job->data.size() - job->pos < n) {
    job->ranOut = true;
    png_error(png, "data ends early");
  }
  std::memcpy(out, job->data.data() + job->pos, n);
  job->pos += n;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  if (job && message && std::strstr(message, "memory")) job->outOfMemory = true;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng's own allocations: row buffers (at most a 32767-pixel row of
// 16-bit RGBA), chunk buffers and decompressed text (both held to
// kMaxPngChunkBytes by libpng itself). Anything larger comes from damaged
// data and is refused, so that a small file never costs hundreds of
// megabytes.
constexpr std::size_t kMaxPngAllocation = kMaxPngChunkBytes + (1u << 20);

png_voidp Allocate(png_structp, png_alloc_size_t size) {
  return size <= kMaxPngAllocation ? std::malloc(size) : nullptr;
}

void Release(png_structp, png_voidp p) { std::free(p); }

// The header's size, checked against the limits before libpng allocates.
ImageError CheckHeaderSize(std::span<const std::uint8_t> data, const Limits& limits) {
  ByteReader r(data, sizeof kSignature);
  std::uint32_t length = static_cast<std::uint32_t>(r.u16be()) << 16 | r.u16be();
  std::string type = r.text(4);
  std::uint32_t w = static_cast<std::uint32_t>(r.u16be()) << 16 | r.u16be();
  std::uint32_t h = static_cast<std::uint32_t>(r.u16be()) << 16 | r.u16be();
  if (!r.ok()) return ImageError::kTruncated;
  if (length != 13 || type != "IHDR") return ImageError::kCorrupt;
  if (w > INT32_MAX || h > INT32_MAX) return ImageError::kBadSize;
  return CheckPictureSize(static_cast<int>(w), static_cast<int>(h), limits);
}

// Deflate packs at most about 1032 bytes into one; image data shorter than
// the picture's filtered rows at that ratio cannot fill the picture.
constexpr std::uint64_t kBestDeflateRatio = 1100;

bool TooShortForPicture(png_structp png, png_infop info, std::size_t bytes) {
  const std::uint64_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const std::uint64_t bitsPerPixel =
      static_cast<std::uint64_t>(png_get_bit_depth(png, info)) * png_get_channels(png, info);
  const std::uint64_t rowBytes = (w * bitsPerPixel + 7) / 8 + 1;  // with the filter byte
  return static_cast<std::uint64_t>(bytes) * kBestDeflateRatio < rowBytes * h;
}

// gAMA 1/2.2 with sRGB's chromaticities is how many tools write "sRGB"
// (the pure power curve is their approximation of sRGB's own); taken as
// sRGB, as the pictures' authors meant.
bool MeansSrgb(double gamma, const Chromaticities& c) {
  const double want[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
  const double got[8] = {c.whiteX, c.whiteY, c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY};
  for (int i = 0; i < 8; ++i)
    if (std::abs(got[i] - want[i]) > 0.001) return false;
  return std::abs(gamma - 1 / 2.2) < 0.002;
}

// What the file says about its colours, as a conversion to sRGB: an
// embedded profile first, then an sRGB chunk (nothing to do), then gAMA
// with cHRM together. A gAMA chunk alone is not enough: it is what many
// tools write without meaning anything by it, and viewers ignore it.
// Grey pictures are left as they are.
std::optional<SrgbConversion> ColourOf(png_structp png, png_infop info, int colorType) {
  if (!(colorType & PNG_COLOR_MASK_COLOR)) return std::nullopt;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length)
    return SrgbConversion::FromIcc({profile, length});
  if (png_get_valid(png, info, PNG_INFO_sRGB)) return std::nullopt;
  double gamma = 0;
  Chromaticities c{};
  if (png_get_gAMA(png, info, &gamma) &&
      png_get_cHRM(png, info, &c.whiteX, &c.whiteY, &c.redX, &c.redY, &c.greenX, &c.greenY,
                   &c.blueX, &c.blueY) &&
      !MeansSrgb(gamma, c))
    return SrgbConversion::FromGammaAndChromaticities(gamma, c);
  return std::nullopt;
}

std::vector<Rgb> KeptPalette(png_structp png, png_infop info, int colorType, int bitDepth,
                             const std::optional<SrgbConversion>& colour) {
  std::vector<Rgb> pal;
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  png_color_16p transColor = nullptr;
  bool trns = png_get_tRNS(png, info, &alpha, &alphaCount, &transColor) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &entries, &count)) return pal;
    for (int i = 0; i < count; ++i) {
      Rgb c{entries[i].red, entries[i].green, entries[i].blue};
      if (colour) {
        std::uint8_t px[4] = {c.b, c.g, c.r, 255};
        colour->apply(px);
        c = Rgb{px[2], px[1], px[0]};
      }
      pal.push_back(trns && alpha && i < alphaCount ? OverGreyBox(c, alpha[i]) : c);
    }
  } else if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth <= 8) {
    const int levels = 1 << bitDepth;
    for (int i = 0; i < levels; ++i) {
      auto v = static_cast<std::uint8_t>(i * 255 / (levels - 1));
      pal.push_back(Rgb{v, v, v});
    }
    if (trns && transColor && transColor->gray < levels) pal[transColor->gray] = kGreyBox;
  }
  return pal;
}

// Sets the transforms that give B, G, R, A or B, G, R, X rows of 8 bits.
void SetTransforms(PngJob& job, int colorType) {
  png_structp png = job.png;
  job.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, job.info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!job.hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
}

ImageError AllocateInto(PngJob& job) {
  auto img = AllocateImage(job.imageInfo);
  if (!img) return img.error();
  job.image = std::move(img.value());
  return ImageError::kNone;
}

// Drives libpng; holds no object with a destructor (see PngJob).
ImageError RunPng(PngJob& job) {
  job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning, nullptr,
                                     Allocate, Release);
  if (!job.png) return ImageError::kNoMemory;
  if (setjmp(png_jmpbuf(job.png))) {
    if (job.ranOut) return ImageError::kTruncated;
    return job.outOfMemory ? ImageError::kNoMemory : ImageError::kCorrupt;
  }
  job.info = png_create_info_struct(job.png);
  if (!job.info) return ImageError::kNoMemory;
  png_set_user_limits(job.png, static_cast<png_uint_32>(job.limits->maxWidth),
                      static_cast<png_uint_32>(job.limits->maxHeight));
  png_set_chunk_malloc_max(job.png, kMaxPngChunkBytes);
  png_set_read_fn(job.png, &job, ReadData);
  png_read_info(job.png, job.info);
  const int colorType = png_get_color_type(job.png, job.info);
  const int bitDepth = png_get_bit_depth(job.png, job.info);
  job.imageInfo.width = static_cast<int>(png_get_image_width(job.png, job.info));
  job.imageInfo.height = static_cast<int>(png_get_image_height(job.png, job.info));
  job.imageInfo.colorDepth = bitDepth * png_get_channels(job.png, job.info);
  if (job.headerOnly) return ImageError::kNone;
  if (TooShortForPicture(job.png, job.info, job.data.size())) return ImageError::kTruncated;

  job.colour = ColourOf(job.png, job.info, colorType);
  job.palette = KeptPalette(job.png, job.info, colorType, bitDepth, job.colour);
  SetTransforms(job, colorType);
  const int passes = png_set_interlace_handling(job.png);
  png_read_update_info(job.png, job.info);
  if (png_get_rowbytes(job.png, job.info) !=
      static_cast<std::size_t>(job.imageInfo.width) * Image::kBytesPerPixel)
    return ImageError::kUnsupported;
  if (ImageError e = AllocateInto(job); e != ImageError::kNone) return e;
  // Interlaced pictures build every row up over seven passes; progress
  // counts the rows of the last pass, when each row is complete.
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < job.imageInfo.height; ++y) {
      png_read_row(job.png, job.image.row(y), nullptr);
      if (pass != passes - 1) continue;
      if (job.colour)
        job.colour->apply({job.image.row(y), static_cast<std::size_t>(job.imageInfo.width) * 4});
      if (!job.ticker.rowDone()) return ImageError::kBrokenOff;
    }
  }
  return ImageError::kNone;
}

}  // namespace

bool ProbePng(std::span<const std::uint8_t> data) {
  return data.size() >= sizeof kSignature &&
         std::memcmp(data.data(), kSignature, sizeof kSignature) == 0;
}

InfoResult ReadPngInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  if (!ProbePng(data)) return ImageError::kCorrupt;
  if (ImageError e = CheckHeaderSize(data, limits); e != ImageError::kNone) return e;
  const DecodeProgress none;
  PngJob job(none);
  job.data = data;
  job.limits = &limits;
  job.headerOnly = true;
  if (ImageError e = RunPng(job); e != ImageError::kNone) return e;
  return job.imageInfo;
}

DecodeResult DecodePng(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  if (!ProbePng(data)) return ImageError::kCorrupt;
  if (ImageError e = CheckHeaderSize(data, limits); e != ImageError::kNone) return e;
  PngJob job(progress);
  job.data = data;
  job.limits = &limits;
  if (ImageError e = RunPng(job); e != ImageError::kNone) return e;
  if (job.hasAlpha) BlendStraightOverGreyBox(job.image.pixels);
  job.image.palette = std::move(job.palette);
  return std::move(job.image);
}

}  // namespace lumadex::imaging
