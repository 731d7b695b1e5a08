// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The configuration window's own values, kept apart from its widgets so that
// the rules that read them run without a display. The Loading flag lives in
// the environment and the list flags in the queue state, because other
// subsystems read them too.
#pragma once

#include "common/numeric.h"

namespace lumadex::config {

// The pages of the tab strip, by their index.
enum Page : Int16 { kImagesPage = 0, kEntryPage = 1, kExitPage = 2, kEffectsPage = 3 };
inline constexpr int kPageCount = 4;

// What a queue list selection holds.
enum SelectionKind : Int16 { kNothingSelected = 0, kOneSelected = 1, kSeveralSelected = 2 };

struct WindowState {
  Int16 propertyPage = kImagesPage;  // the page shown
  bool pagesDrawn = false;           // page frames and tab strip are up to date for propertyPage
  Int16 paintCount = 0;              // paints that got past the guard; the first does the one-time work
  bool helpShown = false;            // the help topics were opened once from this window
  Int16 selectionKind = kNothingSelected;
  bool thumbnailsOpen = false;       // the thumbnail browser was opened from this window and is open
};

}  // namespace lumadex::config
