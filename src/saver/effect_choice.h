// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Which transition paints the next picture, and the numbers handed to its
// painter: the step from the paint area's width and the band, blind and
// drop counts of each call.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "common/numeric.h"
#include "qvolib32/transition.h"

namespace lumadex::saver {

// A draw r with 0 <= r < 1, in single precision.
using UnitRandom = std::function<float()>;

// The program's random draw: one generator per source, seeded once from the
// system's entropy source. (Re-seeding from the time of day before every
// draw would repeat the same number within one clock tick.)
UnitRandom seededRandom();

// The effect number for the next picture: 0 (paint at once) when no effect
// is chosen, else a chosen effect drawn with equal chances. `effectList` is
// indexed by position; positions 1 to effectCount hold the chosen numbers
// and a position the list does not reach counts as 0. A number above 15
// becomes 1; a negative one is returned as it is (it paints nothing).
Int16 chooseEffect(std::span<const Int16> effectList, Int16 effectCount,
                   const UnitRandom& random);

// The painters' granularity from the paint area's width: below 126 gives 2,
// up to 320 gives 3, up to 639 gives 4, up to 800 gives 5, wider gives 8.
Int16 effectStep(Int16 areaWidth);

// Bands of a blind across `extent` pixels: whole(extent / step), plus 1 when
// that is odd. Nothing for a step below 1.
Int32 blindCount(Int32 extent, Int32 step);

// Number of the last slat of a venetian blind whose slats are 2 x step
// thick: rounded(extent / (2 x step) - 1), a half to the even neighbour.
Int32 venetianLastSlat(Int32 extent, Int32 step);

// Paint drops for an area `areaHeight` tall: rounded(areaHeight / 10).
Int32 dropCount(Int32 areaHeight);

// Where and what the painter paints, in the painter's own terms.
struct PaintCall {
  Int32 x = 0, y = 0;                    // PaintX, PaintY
  Int32 width = 0, height = 0;           // PictureWidth, PictureHeight
  Int32 areaWidth = 0, areaHeight = 0;   // AreaWidth, AreaHeight
  Int32 step = 2;                        // EffectStep
  Int32 target = 1;                      // PaintTarget: 1 full screen, 2 hosted preview
  Int32 background = 0;                  // BackgroundColor
};

// The arguments the painter of `effect` receives for this call: the venetian
// blinds get twice the step as their slat size and the number of their last
// slat; the blinds their band count; the drops their drop count.
qvo::EffectArgs painterArgs(Int16 effect, const PaintCall& call, std::uint32_t seed = 0);

}  // namespace lumadex::saver
