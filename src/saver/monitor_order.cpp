// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/monitor_order.h"

#include <algorithm>

namespace lumadex::saver {

std::vector<int> MonitorOrder(const std::vector<ScreenPlace>& screens, int primary, bool everyMonitor) {
  std::vector<int> order;
  const int count = static_cast<int>(screens.size());
  // A primary outside the list adds nothing here; the loop below still skips its index, which then
  // matches no screen.
  const bool hasPrimary = primary >= 0 && primary < count;
  if (hasPrimary) order.push_back(primary);
  // Without everyMonitor the result holds only the primary, and only if it is valid.
  if (!everyMonitor) return order;
  std::vector<int> others;
  for (int i = 0; i < count; ++i)
    if (i != primary) others.push_back(i);
  // Screens are sorted by x, then y; stable_sort keeps screens at the same place in index order.
  std::stable_sort(others.begin(), others.end(), [&](int a, int b) {
    const ScreenPlace& pa = screens[static_cast<size_t>(a)];
    const ScreenPlace& pb = screens[static_cast<size_t>(b)];
    return pa.x != pb.x ? pa.x < pb.x : pa.y < pb.y;
  });
  order.insert(order.end(), others.begin(), others.end());
  return order;
}

}  // namespace lumadex::saver
