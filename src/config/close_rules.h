// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// When a window that runs image work may close: at once when no work is
// under way; otherwise the close is put off 250 ms at a time and the work
// is asked to stop, at most 24 times over the life of the process.
#pragma once

#include "common/numeric.h"
#include "imaging/work_flags.h"

namespace lumadex::config {

inline constexpr int kCloseRetryMs = 250;
inline constexpr int kMaxCloseTries = 25;

// The close count, kept for the whole process and shared by its windows.
struct CloseTries {
  Int16 count = 0;
};

enum class CloseAnswer {
  Close,       // go on closing
  RetryLater,  // cancelled; ask again when the retry timer fires
  Refuse,      // cancelled, with no retry
};

// Whether the window may close now. While work is under way it counts the
// try and raises StopRequested; the 25th such request lets the close go on.
CloseAnswer ReadyToClose(imaging::ImageWorkFlags& work, bool changeUnderway, CloseTries& tries);

// A close request of the configuration window: refused while the queue list
// is being filled, otherwise ReadyToClose decides.
CloseAnswer ConfigCloseRequest(bool listFilling, imaging::ImageWorkFlags& work, bool changeUnderway,
                               CloseTries& tries);

}  // namespace lumadex::config
