// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <optional>

#include "imaging/color_profile.h"
#include "imaging/exif.h"
#include "imaging/jpeg.h"
#include "imaging/jpeg_errors.h"
#include "imaging/orientation.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

constexpr int kApp1 = JPEG_APP0 + 1;

// Memory the codec may use for its own buffers (a progressive file keeps
// every coefficient of the picture: two bytes per sample, up to four
// samples per pixel), on top of the picture itself.
long CodecMemoryFor(const Limits& limits) {
  std::uint64_t bytes = std::min<std::uint64_t>(limits.maxPixels, 1ull << 30) * 8 + (16u << 20);
  return static_cast<long>(std::min<std::uint64_t>(bytes, 1ull << 34));
}

// Everything one decode needs, kept outside the frame that calls setjmp.
struct JpegJob {
  explicit JpegJob(const DecodeProgress& p) : ticker(p) {}
  jpeg_decompress_struct cinfo{};
  JpegErrorManager errors{};
  jpeg_progress_mgr scans{};  // its monitor is WatchInput
  std::span<const std::uint8_t> data;
  const Limits* limits = nullptr;
  bool headerOnly = false;
  std::optional<JpegTarget> target;  // upright
  int eighths = 8;
  int orientation = 1;
  bool cmyk = false;
  std::optional<SrgbConversion> colour;  // from an embedded profile
  ImageInfo info;  // upright, at the decoded scale
  Image image;     // as stored, at the decoded scale
  RowTicker ticker;
  RowHandover* handover = nullptr;  // a reader on another thread takes the rows as they come

  bool readingScans = false;  // a multi-scan file is being read before its first row

  ~JpegJob() { jpeg_destroy_decompress(&cinfo); }
};

// The codec's progress monitor: called for every row of blocks it reads.
// It enforces the scan limit and, while a multi-scan file is read in full
// before any row comes out, gives the caller its callbacks all the same.
void WatchInput(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxJpegScans) JpegFail(cinfo, ImageError::kCorrupt);
  auto* job = static_cast<JpegJob*>(cinfo->client_data);
  if (job && job->readingScans && !job->ticker.workDone()) JpegFail(cinfo, ImageError::kBrokenOff);
}

// Every Huffman-coded file codes each block of at least one component in a
// scan, with at least one bit per block. Data shorter than that cannot fill
// the picture, however well it compresses. (Arithmetic coding can beat one
// bit per block, so it is not bounded here.)
bool TooShortForPicture(const jpeg_decompress_struct& c, std::size_t bytes) {
  if (c.arith_code || c.num_components <= 0) return false;
  std::uint64_t fewest = UINT64_MAX;
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& comp = c.comp_info[i];
    fewest = std::min<std::uint64_t>(
        fewest, static_cast<std::uint64_t>(comp.width_in_blocks) * comp.height_in_blocks);
  }
  return static_cast<std::uint64_t>(bytes) * 8 < fewest;
}

int OrientationFromMarkers(j_decompress_ptr cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    if (m->marker != kApp1) continue;
    int o = ExifOrientation(std::span<const std::uint8_t>(m->data, m->data_length));
    if (o != 1) return o;
  }
  return 1;
}

// Picks the output colour space; kUnsupported for spaces we cannot show.
ImageError ChooseColorSpace(JpegJob& job) {
  jpeg_decompress_struct& c = job.cinfo;
  switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE: job.info.colorDepth = 8; c.out_color_space = JCS_EXT_BGRX; break;
    case JCS_YCbCr:
    case JCS_RGB: job.info.colorDepth = 24; c.out_color_space = JCS_EXT_BGRX; break;
    case JCS_CMYK:
    case JCS_YCCK: job.info.colorDepth = 24; c.out_color_space = JCS_CMYK; job.cmyk = true; break;
    default: return ImageError::kUnsupported;
  }
  return ImageError::kNone;
}

// Four-colour rows to B, G, R, X in place. Adobe applications store the
// inks inverted (0 = full ink); files without their marker store them plain.
void CmykToBgrx(std::uint8_t* row, JDIMENSION width, bool inverted) {
  for (JDIMENSION i = 0; i < width; ++i, row += 4) {
    int c = row[0], m = row[1], y = row[2], k = row[3];
    if (!inverted) { c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k; }
    row[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    row[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    row[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    row[3] = 0xff;
  }
}

// The profile the APP2 chunks carry, joined, as a conversion to sRGB.
// Four-colour files keep the plain ink conversion: their profiles describe
// press inks that this program does not model.
std::optional<SrgbConversion> EmbeddedColour(j_decompress_ptr c) {
  JOCTET* icc = nullptr;
  unsigned int length = 0;
  if (!jpeg_read_icc_profile(c, &icc, &length) || !icc) return std::nullopt;
  auto colour = SrgbConversion::FromIcc({icc, length});
  std::free(icc);
  return colour;
}

ImageError AllocateInto(JpegJob& job) {
  auto img = AllocateImage(ImageInfo{static_cast<int>(job.cinfo.output_width),
                                     static_cast<int>(job.cinfo.output_height),
                                     job.info.colorDepth});
  if (!img) return img.error();
  job.image = std::move(img.value());
  return ImageError::kNone;
}

// Drives the codec. The codec leaves this frame by longjmp on any error, so
// it holds no object with a destructor; all state lives in the job.
ImageError RunJpeg(JpegJob& job) {
  j_decompress_ptr c = &job.cinfo;
  if (setjmp(job.errors.jump)) return JpegErrorOf(job.errors);
  InstallJpegErrors(reinterpret_cast<j_common_ptr>(c), job.errors);
  jpeg_create_decompress(c);
  c->client_data = &job;
  job.scans.progress_monitor = WatchInput;
  c->progress = &job.scans;
  c->mem->max_memory_to_use = CodecMemoryFor(*job.limits);
  jpeg_mem_src(c, job.data.data(), static_cast<unsigned long>(job.data.size()));
  jpeg_save_markers(c, kApp1, 0xffff);
  jpeg_save_markers(c, JPEG_APP0 + 2, 0xffff);  // ICC profile chunks
  if (jpeg_read_header(c, TRUE) != JPEG_HEADER_OK) return ImageError::kCorrupt;
  if (job.errors.sawEndOfData) return ImageError::kTruncated;
  if (ImageError e = CheckPictureSize(static_cast<int>(c->image_width),
                                      static_cast<int>(c->image_height), *job.limits);
      e != ImageError::kNone)
    return e;
  if (TooShortForPicture(*c, job.data.size())) return ImageError::kTruncated;
  if (ImageError e = ChooseColorSpace(job); e != ImageError::kNone) return e;
  job.orientation = OrientationFromMarkers(c);
  if (job.target) {
    JpegTarget t = *job.target;
    if (SwapsSides(job.orientation)) std::swap(t.width, t.height);
    job.eighths = JpegEighthsFor(static_cast<int>(c->image_width),
                                 static_cast<int>(c->image_height), t);
    if (job.orientation == 1) job.eighths = FastEighthsFrom(job.eighths);
  }
  c->scale_num = static_cast<unsigned>(job.eighths);
  c->scale_denom = 8;
  jpeg_calc_output_dimensions(c);
  job.info.width = static_cast<int>(c->output_width);
  job.info.height = static_cast<int>(c->output_height);
  if (SwapsSides(job.orientation)) std::swap(job.info.width, job.info.height);
  if (job.headerOnly) return ImageError::kNone;

  job.readingScans = jpeg_has_multiple_scans(c);
  jpeg_start_decompress(c);
  job.readingScans = false;
  if (c->output_components != 4) return ImageError::kUnsupported;
  // With a handover the users say whether they take the rows through its
  // ring; otherwise the picture is decoded whole.
  bool ring = false;
  if (job.handover) {
    ring = job.handover->announce(static_cast<int>(c->output_width), static_cast<int>(c->output_height),
                                  job.info.colorDepth, job.orientation);
    if (job.handover->stopAsked()) return ImageError::kBrokenOff;
  }
  if (ring) {
    job.image = Image{};
    job.image.width = static_cast<int>(c->output_width);
    job.image.height = static_cast<int>(c->output_height);
    job.image.colorDepth = job.info.colorDepth;
  } else {
    if (ImageError e = AllocateInto(job); e != ImageError::kNone) return e;
    if (job.handover) job.handover->attach(job.image);
  }
  if (!job.cmyk && job.info.colorDepth == 24) job.colour = EmbeddedColour(c);
  // A few rows at a time: the codec makes them a band of blocks at a time,
  // and a reader is told of them together.
  constexpr int kRowsAtOnce = 16;
  JSAMPROW rows[kRowsAtOnce];
  while (c->output_scanline < c->output_height) {
    const int y = static_cast<int>(c->output_scanline);
    int count = std::min<int>(kRowsAtOnce, static_cast<int>(c->output_height) - y);
    if (ring) {
      std::uint8_t* first = job.handover->rowsToWrite(y, count, count);
      if (!first) return ImageError::kBrokenOff;
      for (int i = 0; i < count; ++i) rows[i] = first + job.handover->stride() * static_cast<std::size_t>(i);
    } else {
      for (int i = 0; i < count; ++i) rows[i] = job.image.row(y + i);
    }
    const JDIMENSION got = jpeg_read_scanlines(c, rows, static_cast<JDIMENSION>(count));
    if (got == 0) return ImageError::kCorrupt;
    if (job.errors.dataEndedEarly) return ImageError::kTruncated;
    for (JDIMENSION i = 0; i < got; ++i) {
      if (job.cmyk) CmykToBgrx(rows[i], c->output_width, c->saw_Adobe_marker);
      if (job.colour) job.colour->apply({rows[i], static_cast<std::size_t>(c->output_width) * 4});
    }
    if (job.handover) job.handover->rowsDone(static_cast<int>(c->output_scanline));
    for (JDIMENSION i = 0; i < got; ++i)
      if (!job.ticker.rowDone()) return ImageError::kBrokenOff;
  }
  // The rest of the file (trailing markers, the end marker) is not read:
  // the picture is complete.
  return ImageError::kNone;
}

std::vector<Rgb> GreyRamp() {
  std::vector<Rgb> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[i] = Rgb{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  return ramp;
}

DecodeResult Decode(std::span<const std::uint8_t> data, const Limits& limits,
                    std::optional<JpegTarget> target, int eighths,
                    const DecodeProgress& progress, RowHandover* handover = nullptr) {
  JpegJob job(progress);
  job.data = data;
  job.limits = &limits;
  job.target = target;
  job.eighths = eighths;
  job.handover = handover;
  if (ImageError e = RunJpeg(job); e != ImageError::kNone) {
    // The reader may still be in one of the rows it was given.
    if (handover) handover->keep(std::move(job.image));
    return e;
  }
  auto upright = OrientUpright(std::move(job.image), job.orientation);
  if (upright && upright->colorDepth == 8) upright->palette = GreyRamp();
  return upright;
}

}  // namespace

bool ProbeJpeg(std::span<const std::uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

InfoResult ReadJpegInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  const DecodeProgress none;
  JpegJob job(none);
  job.data = data;
  job.limits = &limits;
  job.headerOnly = true;
  if (ImageError e = RunJpeg(job); e != ImageError::kNone) return e;
  return job.info;
}

DecodeResult DecodeJpeg(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress) {
  return Decode(data, limits, std::nullopt, 8, progress);
}

int FastEighthsFrom(int eighths) {
  if (eighths <= 2) return std::max(eighths, 1);
  return eighths <= 4 ? 4 : 8;
}

int JpegEighthsFor(int fileWidth, int fileHeight, JpegTarget target) {
  for (int m = 1; m < 8; ++m) {
    // The codec's scaled side: the file's side times m/8, rounded up.
    long w = (static_cast<long>(fileWidth) * m + 7) / 8;
    long h = (static_cast<long>(fileHeight) * m + 7) / 8;
    if (w >= target.width && h >= target.height) return m;
  }
  return 8;
}

bool WorthDecodingScaled(int fileWidth, int fileHeight, JpegTarget fitted) {
  return fitted.width > 0 && fitted.height > 0 &&
         static_cast<long>(fitted.width) * 2 <= fileWidth &&
         static_cast<long>(fitted.height) * 2 <= fileHeight;
}

DecodeResult DecodeJpegScaled(std::span<const std::uint8_t> data, const Limits& limits,
                              JpegTarget target, const DecodeProgress& progress) {
  return Decode(data, limits, target, 8, progress);
}

DecodeResult DecodeJpegScaled(std::span<const std::uint8_t> data, const Limits& limits,
                              JpegTarget target, const DecodeProgress& progress, RowHandover& rows) {
  return Decode(data, limits, target, 8, progress, &rows);
}

DecodeResult DecodeJpegScaled(std::span<const std::uint8_t> data, const Limits& limits,
                              JpegScale scale, const DecodeProgress& progress) {
  if (scale.num <= 0 || scale.denom <= 0) return ImageError::kBadSize;
  long eighths = (8L * scale.num + scale.denom - 1) / scale.denom;
  return Decode(data, limits, std::nullopt, static_cast<int>(std::clamp(eighths, 1L, 8L)),
                progress);
}

}  // namespace lumadex::imaging
