// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A reproducible photo-like test picture: smooth gradients and shading,
// hard-edged and soft-edged shapes, fine texture and grain, all from a seed.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace lumadex::bench {

imaging::Image MakePhoto(int width, int height, std::uint32_t seed);

}  // namespace lumadex::bench
