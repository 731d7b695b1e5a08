// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdlib>

#include "imaging/jpeg_errors.h"
#include "imaging/store.h"

namespace lumadex::imaging {
namespace {

// Everything one encode needs, outside the frame that calls setjmp.
struct JpegWriteJob {
  jpeg_compress_struct cinfo{};
  JpegErrorManager errors{};
  unsigned char* out = nullptr;  // the codec's buffer, grown with malloc
  unsigned long outSize = 0;

  ~JpegWriteJob() {
    jpeg_destroy_compress(&cinfo);
    std::free(out);
  }
};

// Drives the encoder; no object with a destructor lives in this frame,
// which the codec leaves by longjmp on error.
bool RunJpegWrite(JpegWriteJob& job, const Image& image, int quality) {
  j_compress_ptr c = &job.cinfo;
  if (setjmp(job.errors.jump)) return false;
  InstallJpegErrors(reinterpret_cast<j_common_ptr>(c), job.errors);
  jpeg_create_compress(c);
  jpeg_mem_dest(c, &job.out, &job.outSize);
  c->image_width = static_cast<JDIMENSION>(image.width);
  c->image_height = static_cast<JDIMENSION>(image.height);
  c->input_components = Image::kBytesPerPixel;
  c->in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, quality, TRUE);
  jpeg_start_compress(c, TRUE);
  while (c->next_scanline < c->image_height) {
    // The codec takes non-const rows but only reads them.
    JSAMPROW row = const_cast<std::uint8_t*>(image.row(static_cast<int>(c->next_scanline)));
    jpeg_write_scanlines(c, &row, 1);
  }
  jpeg_finish_compress(c);
  return true;
}

}  // namespace

Result<FileBytes> StoreJpeg(const Image& image, int quality) {
  if (!IsWritable(image) || image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION)
    return ImageError::kWriteFailed;
  JpegWriteJob job;
  if (!RunJpegWrite(job, image, std::clamp(quality, 1, 100))) return ImageError::kWriteFailed;
  return FileBytes(job.out, job.out + job.outSize);
}

}  // namespace lumadex::imaging
