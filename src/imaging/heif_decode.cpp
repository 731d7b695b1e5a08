// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <vector>

#include "imaging/heif.h"
#include "imaging/iso_brands.h"
#include "imaging/library_rows.h"
#include "imaging/module_codecs.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

struct ContextDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

ImageError ErrorOf(const heif_error& e) {
  if (e.subcode == heif_suberror_End_of_data) return ImageError::kTruncated;
  if (e.subcode == heif_suberror_Security_limit_exceeded) return ImageError::kNoMemory;
  switch (e.code) {
    case heif_error_Memory_allocation_error:
      return ImageError::kNoMemory;
    case heif_error_Unsupported_feature:
    case heif_error_Unsupported_filetype:
      return ImageError::kUnsupported;
    default:
      return ImageError::kCorrupt;
  }
}

// The container read and the primary image found, its size checked.
struct HeifFile {
  std::unique_ptr<heif_context, ContextDeleter> ctx;
  std::unique_ptr<heif_image_handle, HandleDeleter> handle;
  ImageInfo info;
  bool alpha = false;
};

// libheif's error for a file cut short depends on where the cut falls; a
// box that runs past the end tells it plainly.
ImageError ErrorOf(const heif_error& e, std::span<const std::uint8_t> data) {
  const ImageError mapped = ErrorOf(e);
  return mapped == ImageError::kCorrupt && IsoBoxesRunPastEnd(data) ? ImageError::kTruncated : mapped;
}

ImageError OpenHeif(std::span<const std::uint8_t> data, const Limits& limits, HeifFile& f) {
  if (!ProbeHeif(data)) return ImageError::kCorrupt;
  // The sizes the file claims are checked before libheif reads it.
  for (auto claimed : {LargestIspe(data), LargestDerivedCanvas(data)}) {
    if (!claimed) continue;
    const std::uint32_t w = std::min<std::uint32_t>(claimed->width, INT32_MAX);
    const std::uint32_t h = std::min<std::uint32_t>(claimed->height, INT32_MAX);
    if (ImageError e = CheckPictureSize(static_cast<int>(w), static_cast<int>(h), limits); e != ImageError::kNone)
      return e;
  }
  f.ctx.reset(heif_context_alloc());
  if (!f.ctx) return ImageError::kNoMemory;
  heif_context_set_maximum_image_size_limit(f.ctx.get(), std::max(limits.maxWidth, limits.maxHeight));
  heif_error e = heif_context_read_from_memory_without_copy(f.ctx.get(), data.data(), data.size(), nullptr);
  if (e.code != heif_error_Ok) return ErrorOf(e, data);
  heif_image_handle* h = nullptr;
  e = heif_context_get_primary_image_handle(f.ctx.get(), &h);
  f.handle.reset(h);
  if (e.code != heif_error_Ok) return ErrorOf(e, data);
  f.alpha = heif_image_handle_has_alpha_channel(h) != 0;
  const int bits = std::max(8, heif_image_handle_get_luma_bits_per_pixel(h));
  f.info = ImageInfo{heif_image_handle_get_width(h), heif_image_handle_get_height(h), bits * (f.alpha ? 4 : 3)};
  return CheckPictureSize(f.info.width, f.info.height, limits);
}

std::vector<std::uint8_t> IccOf(heif_image_handle* h) {
  std::vector<std::uint8_t> icc;
  const auto type = heif_image_handle_get_color_profile_type(h);
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return icc;
  icc.resize(heif_image_handle_get_raw_color_profile_size(h));
  if (icc.empty() || heif_image_handle_get_raw_color_profile(h, icc.data()).code != heif_error_Ok) icc.clear();
  return icc;
}

std::optional<CodedColour> CodedOf(heif_image_handle* h) {
  heif_color_profile_nclx* nclx = nullptr;
  const bool read = heif_image_handle_get_nclx_color_profile(h, &nclx).code == heif_error_Ok;
  std::optional<CodedColour> c;
  if (read && nclx)
    c = CodedColour{static_cast<int>(nclx->color_primaries), static_cast<int>(nclx->transfer_characteristics)};
  // libheif can hand the profile out and still report an error (for values
  // it does not know): it is ours to free either way.
  if (nclx) heif_nclx_color_profile_free(nclx);
  return c;
}

// The peak of a decode, in bytes for each pixel: the HEVC decoder's frame
// and libheif's copy of it (Y, U and V at 4:2:0, as cameras write them:
// 3 bytes, or 6 when deep), the R, G, B, A rows libheif converts them to
// (4 bytes, or 8), and the picture (4), with a byte to spare.
std::uint64_t HeifPeakBytesPerPixel(bool deep) { return deep ? 6 + 8 + 4 + 2 : 3 + 4 + 4 + 1; }

}  // namespace

namespace codec {

InfoResult ReadHeifInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  HeifFile f;
  if (ImageError e = OpenHeif(data, limits, f); e != ImageError::kNone) return e;
  return f.info;
}

DecodeResult DecodeHeif(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress) {
  HeifFile f;
  if (ImageError e = OpenHeif(data, limits, f); e != ImageError::kNone) return e;
  const bool deep = f.info.colorDepth > 8 * (f.alpha ? 4 : 3);
  if (ImageError e = CheckDecodeMemory(f.info.width, f.info.height, HeifPeakBytesPerPixel(deep), limits);
      e != ImageError::kNone)
    return e;
  const heif_chroma chroma = !deep ? heif_chroma_interleaved_RGBA
                             : std::endian::native == std::endian::little ? heif_chroma_interleaved_RRGGBBAA_LE
                                                                          : heif_chroma_interleaved_RRGGBBAA_BE;
  std::unique_ptr<heif_decoding_options, OptionsDeleter> opt(heif_decoding_options_alloc());
  if (!opt) return ImageError::kNoMemory;
  heif_image* raw = nullptr;
  heif_error e = heif_decode_image(f.handle.get(), &raw, heif_colorspace_RGB, chroma, opt.get());
  std::unique_ptr<heif_image, ImageDeleter> decoded(raw);
  if (e.code != heif_error_Ok) return ErrorOf(e, data);
  const int w = heif_image_get_width(raw, heif_channel_interleaved);
  const int h = heif_image_get_height(raw, heif_channel_interleaved);
  if (ImageError se = CheckPictureSize(w, h, limits); se != ImageError::kNone) return se;
  // The header's size is what the picture is known by (thumbnails, cached
  // facts); a codestream of another size contradicts it.
  if (w != f.info.width || h != f.info.height) return ImageError::kCorrupt;
  int stride = 0;
  const std::uint8_t* px = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
  if (!px || stride <= 0) return ImageError::kCorrupt;
  const int bits = deep ? std::clamp(heif_image_get_bits_per_pixel_range(raw, heif_channel_interleaved), 9, 16) : 8;

  DecodeResult img = AllocateImage(ImageInfo{w, h, f.info.colorDepth});
  if (!img) return img.error();
  RowTicker ticker(progress);
  if (ImageError ce = CopyRgbaRows(img.value(), RgbaRows{px, static_cast<std::size_t>(stride), bits}, ticker);
      ce != ImageError::kNone)
    return ce;
  decoded.reset();

  const std::vector<std::uint8_t> icc = IccOf(f.handle.get());
  FrameFinish finish;
  finish.icc = icc;
  if (icc.empty()) finish.coded = CodedOf(f.handle.get());
  finish.alpha = f.alpha;
  return FinishFrame(std::move(img).value(), finish);
}

}  // namespace codec
}  // namespace lumadex::imaging
