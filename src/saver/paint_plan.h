// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What painting a prepared picture means, worked out before anything is
// drawn: the effect drawn from the chosen ones, the tiled canvas when the
// entry asks for tiling, where the picture goes, and which sound plays.
// The window then runs the effect's step machine on its own frame clock.
#pragma once

#include <string>

#include "common/environment.h"
#include "imaging/image.h"
#include "qvolib32/transition.h"
#include "queue/records.h"
#include "saver/effect_choice.h"
#include "settings/settings.h"

namespace lumadex::saver {

struct PaintPlan {
  imaging::Image picture;   // the prepared picture, or the tiled canvas
  Int16 effect = 0;         // 0 paints at once
  qvo::EffectArgs args;     // what the effect's painter receives
  std::string sound;        // the sound to play, empty for none
};

// Plans the painting of `prepared` on an area of areaWidth x areaHeight. On a
// 256-colour display with the common palette chosen, the picture is first
// dithered to that palette, so that every picture shares it.
PaintPlan PlanPaint(const imaging::Image& prepared, const queue::QueueEntry& entry, const queue::QueueHeader& header,
                    const settings::SettingsValues& settings, Int16 areaWidth, Int16 areaHeight,
                    const UnitRandom& random, std::uint32_t seed, Int16 displayDepth = 24);
// The same, taking the prepared picture over: where the plan shows it as it
// is (neither tiled nor dithered) the plan holds that very buffer, with no
// copy of a picture that may be as large as the screen, and `prepared` is
// left empty (0 x 0); otherwise `prepared` is left as it was.
PaintPlan PlanPaint(imaging::Image&& prepared, const queue::QueueEntry& entry, const queue::QueueHeader& header,
                    const settings::SettingsValues& settings, Int16 areaWidth, Int16 areaHeight,
                    const UnitRandom& random, std::uint32_t seed, Int16 displayDepth = 24);

// Lays the picture's tiles over a black canvas of the area's size from the
// (moved) origin of `layout`.
imaging::Image TiledCanvas(const imaging::Image& tile, Int16 areaWidth, Int16 areaHeight, Int16 originX,
                           Int16 originY);

}  // namespace lumadex::saver
