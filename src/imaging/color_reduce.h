// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The buffer's colour-depth operations as pure functions: reduce to a few
// colours, go back to direct colour, and put a picture onto another
// buffer's palette.
#pragma once

#include "imaging/dither.h"
#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

struct ReduceOptions {
  // The reducer's switch. On: the palette is chosen for the picture (Wu's
  // quantizer). Off: a reduction to 16 colours uses the 16 standard colours,
  // the only ones a 16-colour display shows everywhere; other counts choose
  // their palette as with the switch on.
  bool choosePalette = true;
  // Error diffusion (Floyd-Steinberg); off maps each pixel to the nearest
  // palette colour.
  bool dither = true;
};

// Reduces the picture to at most maxColors colours (clamped to 2..256). A
// picture that already has no more colours keeps them exactly, undithered.
// The result has the palette it uses and the depth that indexes it (1, 2,
// 3, 4 or 8 bits). Errors: kBrokenOff when the progress callback stops it.
Result<Image> ReduceColors(const Image& picture, int maxColors, const ReduceOptions& options = {},
                           const DecodeProgress& progress = {});

// The picture as direct colour of the given depth (24 or 32): the palette
// goes, the pixels stay. A picture of that depth or more is unchanged.
Image IncreaseColors(const Image& picture, int depth = 24);

// Dithers the picture to the palette of a palette holder (or of any picture
// with a palette). Errors: kCorrupt when the holder has no palette.
Result<Image> DitherPal(const Image& picture, const Image& holder,
                        const DecodeProgress& progress = {});

// Converts the picture to the holder's palette, each pixel to the nearest
// colour, without dithering (small previews stay clean). Errors: kCorrupt
// when the holder has no palette.
Result<Image> ConvertToPalette(const Image& picture, const Image& holder);

// Gives the picture the palette of another picture (a tiled canvas takes
// its tile's palette): its pixels are dithered to that palette, so that
// pixels already in it stay as they are. Errors: kCorrupt when the source
// has no palette.
Result<Image> RemapPal(const Image& picture, const Image& source);

}  // namespace lumadex::imaging
