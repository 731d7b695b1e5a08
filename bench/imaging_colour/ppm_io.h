// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Binary PPM (P6, 8 bits) in and out for the benchmark tool, so that it and
// the other programs it is measured against read and write the same files.
#pragma once

#include <optional>
#include <string>

#include "imaging/image.h"

namespace lumadex::bench {

// The picture in a P6 file with a maximum value of 255; nothing when the file
// cannot be read or is not such a file.
std::optional<imaging::Image> ReadPpm(const std::string& path);

// Writes the picture as P6; false when the file cannot be written.
bool WritePpm(const std::string& path, const imaging::Image& picture);

}  // namespace lumadex::bench
