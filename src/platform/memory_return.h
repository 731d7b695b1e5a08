// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Handing freed memory back to the system.
#pragma once

namespace lumadex::platform {

// Gives the pages of freed memory back to the system. The saver frees a
// decoded photograph and its fitted copies at every change; the C library
// keeps such blocks for reuse once it has seen blocks that large, so
// without this the saver stays as large as the largest picture it has
// ever shown. Takes a few milliseconds at most; call it when idle.
void ReturnFreeMemory();

}  // namespace lumadex::platform
