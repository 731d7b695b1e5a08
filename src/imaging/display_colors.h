// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What a picture needs before a display of few colours shows it: on a
// 256-colour display, 236 colours of its own plus the 20 static colours; on
// a display of 16 colours or fewer, as many colours as the display has.
#pragma once

#include "common/numeric.h"
#include "imaging/image.h"
#include "imaging/progress.h"

namespace lumadex::imaging {

// True when a picture of this depth needs reducing for a display of this
// depth: the display has fewer than 15 bits and fewer bits than the picture.
bool NeedsDisplayReduction(Int16 displayDepth, int pictureDepth);

// The colour count for a display depth: 2 ^ depth, except 236 for 256
// colours (the other 20 are the display's static colours).
int DisplayColorCount(Int16 displayDepth);

struct DisplayReduction {
  Image picture;
  // A reduction with progress callbacks was stopped or failed and was done
  // again without callbacks (which cannot be stopped).
  bool redonePlain = false;
};

// Reduces the working picture to the display's colours; a picture that does
// not need it is returned as it is. 16-colour reductions first use the 16
// standard colours (the reducer's switch off); all others choose the palette.
// With a callback (callback mode) the reduction reports every callbackLines
// rows; if the callback stops it, it is redone in plain mode with the
// switch on, as the picture must still be shown reduced. A 236-colour result
// gets the static colours added. Whether the session is ending after a
// completed callback reduction is the caller's to check.
DisplayReduction ReduceToDisplayColors(const Image& working, Int16 displayDepth,
                                       const DecodeProgress& callback = {});

}  // namespace lumadex::imaging
