// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/close_rules.h"

namespace lumadex::config {

CloseAnswer ReadyToClose(imaging::ImageWorkFlags& work, bool changeUnderway, CloseTries& tries) {
  if (work.callbackDepth <= 0 && !changeUnderway) return CloseAnswer::Close;
  // The count stops at kInt16Max, so it cannot overflow. From 0, busy calls 1 to 24 answer
  // RetryLater; the 25th and every later one answer Close.
  if (tries.count < kInt16Max) ++tries.count;
  work.stopRequested = true;
  return tries.count < kMaxCloseTries ? CloseAnswer::RetryLater : CloseAnswer::Close;
}

CloseAnswer ConfigCloseRequest(bool listFilling, imaging::ImageWorkFlags& work, bool changeUnderway,
                               CloseTries& tries) {
  // A refusal leaves the count and StopRequested as they were.
  if (listFilling) return CloseAnswer::Refuse;
  return ReadyToClose(work, changeUnderway, tries);
}

}  // namespace lumadex::config
