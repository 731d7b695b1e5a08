// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The rules of the two resize dialogs without their widgets: the size limits
// applied to the text of each size box, which controls a method and target
// choice enables, the per-image result, and the default dialog's write of
// the queue-wide resize rules.
#pragma once

#include <string>

#include "common/numeric.h"
#include "queue/state.h"

namespace lumadex::config {

// Resize method codes of the option buttons and the queue fields.
enum ResizeMethod : Int16 { kProportional = 0, kStretch = 1, kNoResize = 2, kUseDefault = 3 };
// Resize target codes.
enum ResizeTarget : Int16 { kScreenSize = 0, kFixedSize = 1 };

inline constexpr Int16 kSmallestSize = 32;

// A size taken from a box: the text's leading number rounded (no number is
// 0), then held between 32 and twice the screen's side (never above 32767).
// Numbers beyond the 16-bit range end up at the same limits.
Int16 LimitSize(const std::string& text, Int16 screenSide);

// Which controls of one group a method and target leave enabled: none of
// them for "None" and "Use Default"; otherwise both target options, and the
// two size boxes only while the target is the fixed size.
struct ResizeEnabling {
  bool targets = false;
  bool sizes = false;
  friend bool operator==(const ResizeEnabling&, const ResizeEnabling&) = default;
};
ResizeEnabling EnablingFor(Int16 method, Int16 target);

// The per-image dialog's answer, copied into each selected entry.
struct ResizeChoice {
  Int16 method = kUseDefault;
  Int16 target = kScreenSize;
  Int16 width = 0;
  Int16 height = 0;
  friend bool operator==(const ResizeChoice&, const ResizeChoice&) = default;
};
// The result of "OK": the sizes through the limits, or the screen's size
// when the target is the screen.
ResizeChoice PerImageResult(Int16 method, Int16 target, const std::string& widthText,
                            const std::string& heightText, Int16 screenWidth, Int16 screenHeight);

// The texts of the default dialog's six size boxes.
struct DefaultSizeTexts {
  std::string smallWidth, smallHeight, thresholdWidth, thresholdHeight, largeWidth, largeHeight;
};
// The boxes' plain numbers from a header.
DefaultSizeTexts SizeTextsOf(const queue::QueueHeader& h);
// The three pairs through the limits into the header's size fields; the
// threshold is held to the screen's size.
void ApplySizeTexts(queue::QueueHeader& h, const DefaultSizeTexts& t, Int16 screenWidth, Int16 screenHeight);

// Writes the queue-wide resize rules of `edited` (methods, targets, sizes
// and threshold) into the queue file. The header is re-read and changed
// under its lock, so a change another editor made to other fields is kept;
// on success the state's header is the one written. False when the write
// failed; the state's header then keeps the new rules.
bool WriteResizeRules(queue::QueueState& state, const std::string& path, const queue::QueueHeader& edited);

}  // namespace lumadex::config
