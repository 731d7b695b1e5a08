// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The selection name lives in the core library so that the lock guard, which
// links no Qt, names the same selection as the start-up check.
#include <string>

#include "platform/x11_windows.h"

namespace lumadex::platform {

std::string SaverSelectionName(int screen) { return "LUMADEX32_SAVER_S" + std::to_string(screen); }

}  // namespace lumadex::platform
