// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writing a picture out as file bytes: JPEG for thumbnails, an uncompressed
// Windows bitmap for the wallpaper, PNG and icons for the pictures the tool
// makes.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/image.h"
#include "imaging/result.h"

namespace lumadex::imaging {

using FileBytes = std::vector<std::uint8_t>;

// True when the picture has a size and exactly the pixels that size needs.
bool IsWritable(const Image& image);

// A baseline JFIF file of the picture at the given quality (clamped to
// 1..100; lower gives smaller files). kWriteFailed for an empty or
// inconsistent picture or when the encoder fails.
Result<FileBytes> StoreJpeg(const Image& image, int quality);

// A 24-bit bottom-up Windows bitmap with rows padded to four bytes.
// kWriteFailed for an empty or inconsistent picture or one too large for
// the format's 32-bit sizes.
Result<FileBytes> StoreBmp(const Image& image);

// An 8-bit RGB PNG. kWriteFailed for an empty or inconsistent picture.
Result<FileBytes> StorePng(const Image& image);

// A Windows icon of one opaque 32-bit picture of at most 256 x 256 pixels.
Result<FileBytes> StoreIco(const Image& image);

}  // namespace lumadex::imaging
