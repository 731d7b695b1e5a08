// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libjpeg reports errors by calling a function that must not return. Ours
// jumps back to the setjmp of the function that drives the library; that
// function keeps no object with a destructor in its own frame, so the jump
// skips nothing. Warnings are counted and, past a few, end the work too.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "imaging/errors.h"

namespace lumadex::imaging {

struct JpegErrorManager {
  jpeg_error_mgr pub;     // first, so that the library's pointer is ours
  std::jmp_buf jump;
  int warnings = 0;
  bool sawEndOfData = false;  // the source ran out and gave a made-up end marker
  bool dataEndedEarly = false;  // ... and the decoder then lacked data it needed
  ImageError own = ImageError::kNone;  // set when we stop the library ourselves
};

// More warnings than this count as a corrupt file.
inline constexpr int kMaxJpegWarnings = 8;

// Points the codec at the manager: no messages on stderr, errors jump.
void InstallJpegErrors(j_common_ptr cinfo, JpegErrorManager& m);

// Ends the library's work with our own error (jumps to the setjmp).
[[noreturn]] void JpegFail(j_common_ptr cinfo, ImageError e);

// The image error for the way the library's work ended.
ImageError JpegErrorOf(const JpegErrorManager& m);

}  // namespace lumadex::imaging
