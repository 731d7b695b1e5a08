// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The sixteen painters in one table, by effect number: the routine's name,
// how many arguments it takes, and how its step machine starts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "qvolib32/surface.h"
#include "qvolib32/transition.h"

namespace lumadex::qvo {

inline constexpr int kEffectCount = 16;  // numbers 0 to 15

struct EffectEntry {
  int number;
  const char* routine;
  int argumentCount;
  // Makes the effect for the paint area from the arguments it uses.
  std::unique_ptr<Effect> (*make)(const Rect& area, const EffectArgs& args);
};

// The table, indexed by effect number.
std::span<const EffectEntry> effectTable();

// Starts the step machine of effect `number` painting `picture` into
// `target`. A number outside 0 to 15 gives a transition that paints nothing.
// Both views must stay valid while the transition runs.
Transition startEffect(int number, TargetSurface target, SourcePicture picture,
                       const EffectArgs& args);

}  // namespace lumadex::qvo
