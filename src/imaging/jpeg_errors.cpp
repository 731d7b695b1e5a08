// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/jpeg_errors.h"

#include <jerror.h>

namespace lumadex::imaging {
namespace {

JpegErrorManager& ManagerOf(j_common_ptr cinfo) {
  return *reinterpret_cast<JpegErrorManager*>(cinfo->err);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) { std::longjmp(ManagerOf(cinfo).jump, 1); }

void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  JpegErrorManager& m = ManagerOf(cinfo);
  // The source runs out once the codec reads ahead past the last byte; that
  // alone harms nothing (a file without its end marker). Only when the
  // entropy decoder then needs bits that are not there is the picture cut.
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) m.sawEndOfData = true;
  if (cinfo->err->msg_code == JWRN_HIT_MARKER && m.sawEndOfData) m.dataEndedEarly = true;
  if (++m.warnings > kMaxJpegWarnings) JpegFail(cinfo, ImageError::kCorrupt);
}

void OutputMessage(j_common_ptr) {}

}  // namespace

void InstallJpegErrors(j_common_ptr cinfo, JpegErrorManager& m) {
  cinfo->err = jpeg_std_error(&m.pub);
  m.pub.error_exit = ErrorExit;
  m.pub.emit_message = EmitMessage;
  m.pub.output_message = OutputMessage;
}

void JpegFail(j_common_ptr cinfo, ImageError e) {
  ManagerOf(cinfo).own = e;
  std::longjmp(ManagerOf(cinfo).jump, 1);
}

ImageError JpegErrorOf(const JpegErrorManager& m) {
  if (m.sawEndOfData) return ImageError::kTruncated;
  if (m.own != ImageError::kNone) return m.own;
  switch (m.pub.msg_code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
    case JERR_TFILE_CREATE:
      return ImageError::kNoMemory;
    case JERR_BAD_PRECISION:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_ARITH_NOTIMPL:
      return ImageError::kUnsupported;
    case JERR_IMAGE_TOO_BIG:
    case JERR_EMPTY_IMAGE:
    case JERR_WIDTH_OVERFLOW:
      return ImageError::kBadSize;
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
      return ImageError::kTruncated;
    default:
      return ImageError::kCorrupt;
  }
}

}  // namespace lumadex::imaging
