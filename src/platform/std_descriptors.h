// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Standard input, output and error kept open. Screen lockers and session
// tools start their command with some of descriptors 0, 1 and 2 closed; the
// next file or socket the program opens would then take that number, and a
// line written to standard error would land in it (in the X connection of
// the lock guard, corrupting it). Every program of ours calls this first.
#pragma once

namespace lumadex::platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is not open. False
// when one could not be opened (the program then goes on as it can).
bool KeepStandardDescriptorsOpen();

}  // namespace lumadex::platform
