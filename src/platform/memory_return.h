// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Handing freed memory back to the system.
#pragma once

namespace lumadex::platform {

// Has every block of 4 MiB or more mapped on its own, so that it goes back
// to the system as soon as it is freed. Pictures are such blocks: the saver
// frees a decoded photograph and its fitted copies at every change, and the
// C library otherwise raises its own threshold once it has seen blocks that
// large and keeps later ones in its heap, so that the process stays as
// large as the largest pictures it has shown. Costs the page faults of
// mapping each picture afresh: some ten milliseconds a change at 1080p,
// some thirty at 4K. Call it first thing in main().
void MapLargeBlocksApart();

// Gives the pages of freed memory still held in the heap back to the
// system. Takes a few milliseconds at most; call it when idle.
void ReturnFreeMemory();

}  // namespace lumadex::platform
