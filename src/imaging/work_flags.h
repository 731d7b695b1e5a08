// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The flags that keep image work from overlapping: one object per process,
// owned by the program and passed by reference.
#pragma once

namespace lumadex::imaging {

struct ImageWorkFlags {
  bool preparing = false;           // a preparation is running
  int callbackDepth = 0;            // buffer operations with progress callbacks under way
  bool stopRequested = false;       // the user asked the saver to end
  bool preparationAborted = false;  // image work gave up because of a stop; never cleared
  bool saverWindowLoaded = false;   // the full-screen saver window exists
  bool entryChanged = false;        // the current entry got a new thumbnail
  bool repaintHeld = false;         // the target ignores repaints meanwhile
  bool positionDialogOpen = false;  // the Position window is open
  bool reducingColors = false;      // a colour reduction is under way
};

}  // namespace lumadex::imaging
