// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/resize_rules.h"

#include <algorithm>

#include "queue/record_io.h"

namespace lumadex::config {

// The text's number is rounded half to even, then held to at most twice the screen side and at
// most 32767. For example, with a side of 640, "1500.5" rounds to 1500 and is held to 1280, while
// "10" gives 32. When the side is under 16, the upper limit falls below 32 and 32 wins.
Int16 LimitSize(const std::string& text, Int16 screenSide) {
  const double v = roundHalfEven(leadingNumber(text));
  const double most = std::min<double>(kInt16Max, 2.0 * screenSide);
  if (v < kSmallestSize || most < kSmallestSize) return kSmallestSize;
  return static_cast<Int16>(std::min(v, most));
}

// An empty result leaves both the target options and the size boxes disabled.
ResizeEnabling EnablingFor(Int16 method, Int16 target) {
  if (method == kNoResize || method == kUseDefault) return {};
  return {true, target == kFixedSize};
}

ResizeChoice PerImageResult(Int16 method, Int16 target, const std::string& widthText,
                            const std::string& heightText, Int16 screenWidth, Int16 screenHeight) {
  // Both sizes go through the limits even for the screen target; that case then replaces them.
  ResizeChoice c{method, target, LimitSize(widthText, screenWidth), LimitSize(heightText, screenHeight)};
  // With the screen as target, the stored sizes are the screen's own, unlimited.
  if (target == kScreenSize) {
    c.width = screenWidth;
    c.height = screenHeight;
  }
  return c;
}

DefaultSizeTexts SizeTextsOf(const queue::QueueHeader& h) {
  return {plainNumber(h.smallWidth),     plainNumber(h.smallHeight), plainNumber(h.thresholdWidth),
          plainNumber(h.thresholdHeight), plainNumber(h.largeWidth),  plainNumber(h.largeHeight)};
}

void ApplySizeTexts(queue::QueueHeader& h, const DefaultSizeTexts& t, Int16 screenWidth, Int16 screenHeight) {
  h.smallWidth = LimitSize(t.smallWidth, screenWidth);
  h.smallHeight = LimitSize(t.smallHeight, screenHeight);
  // A threshold beyond the screen would be repaired at the next open; it
  // is held to the screen here already.
  auto threshold = [](const std::string& text, Int16 side) {
    // The threshold is the limited size capped at the screen side, but never below 32. For
    // example, with a side of 640, "1000" limits to 1000 and is then capped to 640.
    return std::min<Int16>(LimitSize(text, side), std::max<Int16>(side, kSmallestSize));
  };
  h.thresholdWidth = threshold(t.thresholdWidth, screenWidth);
  h.thresholdHeight = threshold(t.thresholdHeight, screenHeight);
  h.largeWidth = LimitSize(t.largeWidth, screenWidth);
  h.largeHeight = LimitSize(t.largeHeight, screenHeight);
}

namespace {

void CopyResizeRules(queue::QueueHeader& to, const queue::QueueHeader& from) {
  to.smallMethod = from.smallMethod;
  to.smallTarget = from.smallTarget;
  to.smallWidth = from.smallWidth;
  to.smallHeight = from.smallHeight;
  to.largeMethod = from.largeMethod;
  to.largeTarget = from.largeTarget;
  to.largeWidth = from.largeWidth;
  to.largeHeight = from.largeHeight;
  to.thresholdWidth = from.thresholdWidth;
  to.thresholdHeight = from.thresholdHeight;
}

}  // namespace

// Done ends with success and Refused stops the tries at once; any other outcome is tried again, up
// to kRecordTries times.
bool WriteResizeRules(queue::QueueState& state, const std::string& path, const queue::QueueHeader& edited) {
  // Retried as a plain header write is: the lock may be held by the
  // companion for a moment.
  for (int i = 0; i < queue::kRecordTries; ++i) {
    // The edit copies only the resize fields into the header freshly read from the file; every
    // other field keeps what the file holds.
    const queue::EditOutcome o = queue::EditHeader(state, path, [&](queue::QueueHeader& h, queue::RecordFile&) {
      CopyResizeRules(h, edited);
      return true;
    });
    if (o == queue::EditOutcome::Done) return true;
    if (o == queue::EditOutcome::Refused) break;
  }
  // On failure the in-memory header still takes the edited rules, so the window works with them
  // though the file does not hold them.
  CopyResizeRules(state.header, edited);
  return false;
}

}  // namespace lumadex::config
