// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/effect_choice.h"

#include <algorithm>
#include <memory>
#include <climits>
#include <cmath>
#include <random>

namespace lumadex::saver {
namespace {

// Doubles in 64 bits and clamps to the Int32 range, so a step of 2^30 or more gives INT32_MAX
// instead of overflowing.
Int32 twice(Int32 v) { return static_cast<Int32>(std::clamp<long long>(2LL * v, INT32_MIN, INT32_MAX)); }

}  // namespace

// The generator is seeded once and held by shared_ptr, so every copy of the returned function
// draws from the same advancing sequence.
UnitRandom seededRandom() {
  std::random_device entropy;
  auto generator = std::make_shared<std::mt19937>(entropy());
  return [generator] {
    // The top 24 bits make a float that is always below 1.
    return static_cast<float>((*generator)() >> 8) * (1.0f / 16777216.0f);
  };
}

// Positions run from 1 to effectCount, so entry 0 is never drawn: with 4 effects and r = 0.6,
// drawn is 3.4 and effectList[3] is used. A position past the list gives 0, a number above 15
// becomes 1, and a non-positive count returns 0.
Int16 chooseEffect(std::span<const Int16> effectList, Int16 effectCount,
                   const UnitRandom& random) {
  if (effectCount <= 0) return 0;
  const float r = random();
  const float drawn = static_cast<float>(effectCount) * r + 1.0f;
  // In single precision a draw just below 1 can round up to one past the
  // last position; a position outside 1..effectCount is never read.
  const int position = std::clamp(static_cast<int>(std::floor(drawn)), 1,
                                  static_cast<int>(effectCount));
  const Int16 number =
      static_cast<size_t>(position) < effectList.size() ? effectList[static_cast<size_t>(position)] : 0;
  return number > 15 ? Int16{1} : number;
}

Int16 effectStep(Int16 areaWidth) {
  if (areaWidth < 126) return 2;
  if (areaWidth <= 320) return 3;
  if (areaWidth <= 639) return 4;
  if (areaWidth <= 800) return 5;
  return 8;
}

// An odd count is raised by one: extent 27 with step 3 gives 9, so 10 is returned. A step below 1
// gives 0.
Int32 blindCount(Int32 extent, Int32 step) {
  if (step < 1) return 0;
  const Int32 n = truncDiv(extent, step);
  return n % 2 != 0 ? n + 1 : n;
}

// Slats are 2 * step lines thick, so extent 600 with step 3 makes 100 slats and returns 99.
Int32 venetianLastSlat(Int32 extent, Int32 step) {
  if (step < 1) return 0;
  return static_cast<Int32>(roundHalfEven(static_cast<double>(extent) / (2.0 * step) - 1.0));
}

Int32 dropCount(Int32 areaHeight) {
  return static_cast<Int32>(roundHalfEven(static_cast<double>(areaHeight) / 10.0));
}

// For effects 9 and 10 the step is doubled to match the slat thickness venetianLastSlat assumes;
// other effects keep the caller's step.
qvo::EffectArgs painterArgs(Int16 effect, const PaintCall& c, std::uint32_t seed) {
  qvo::EffectArgs a;
  a.x = c.x, a.y = c.y, a.width = c.width, a.height = c.height;
  a.areaWidth = c.areaWidth, a.areaHeight = c.areaHeight;
  a.step = c.step, a.count = 0, a.target = c.target, a.background = c.background;
  a.seed = seed;
  switch (effect) {
    case 1: a.count = blindCount(c.areaHeight, c.step); break;
    case 2: a.count = blindCount(c.areaWidth, c.step); break;
    case 9:
      a.count = venetianLastSlat(c.areaHeight, c.step);
      a.step = twice(c.step);
      break;
    case 10:
      a.count = venetianLastSlat(c.areaWidth, c.step);
      a.step = twice(c.step);
      break;
    case 15: a.count = dropCount(c.areaHeight); break;
    default: break;
  }
  return a;
}

}  // namespace lumadex::saver
