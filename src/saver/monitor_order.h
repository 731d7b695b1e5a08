// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Which screens show pictures, and in which order they take them.
#pragma once

#include <vector>

namespace lumadex::saver {

// A screen's place on the desktop.
struct ScreenPlace {
  int x = 0;
  int y = 0;
};

// The screens that show pictures, as indexes into `screens`: the primary
// one first, then, when `everyMonitor`, the others left to right and, at
// the same left edge, top to bottom. Empty when there are no screens; a
// `primary` outside the list leaves only the others (when `everyMonitor`).
std::vector<int> MonitorOrder(const std::vector<ScreenPlace>& screens, int primary, bool everyMonitor);

}  // namespace lumadex::saver
