// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/thumbnail_browser.h"

#include <algorithm>
#include <cstdlib>

namespace lumadex::config {

bool BrowserScrollShown(int count) { return count > kBrowserCells; }
// One step per row of five, and the maximum is the row of the last entry. With 21 entries (21-1)/5
// = 4, so row 4 can be the top row, showing entry 21. With 0 entries the maximum is 0.
int BrowserScrollMaximum(int count) { return count > 0 ? (count - 1) / kBrowserColumns : 0; }

// Every open starts without a selection or a pending close, and with both row numbers at 0. This
// makes the first refresh (d 0) load the whole grid.
void ThumbnailBrowser::open(int firstVisibleIndex) {
  open_ = true;
  closeRequested_ = false;
  selectedCell_ = 0;
  topRow_ = shownTopRow_ = 0;
  // While the companion program works on the same queue the browser only
  // shows it; the commands still refuse should the companion start later.
  view_.enableEditCommands(!view_.companionLocked());
  if (BrowserScrollShown(view_.count())) {
    // firstVisibleIndex counts from 0. For example, 23 gives row 4; with 30 entries the maximum is
    // 29/5 = 5, so row 4 stands. With 20 entries or fewer the grid stays at row 0.
    topRow_ = std::clamp(std::max(0, firstVisibleIndex) / kBrowserColumns, 0, BrowserScrollMaximum(view_.count()));
    shownTopRow_ = topRow_;
  }
  showScroll();
}

void ThumbnailBrowser::showScroll() {
  const int count = view_.count();
  view_.showScrollBar(BrowserScrollShown(count), BrowserScrollMaximum(count), topRow_);
}

// Returns false while a load runs or the window is closed, so no refresh timer starts then. The
// value is clamped to the bar's current range before it becomes the top row.
bool ThumbnailBrowser::scrolled(int value) {
  if (loading_ || !open_) return false;
  topRow_ = std::clamp(value, 0, BrowserScrollMaximum(view_.count()));
  return true;
}

// shownTopRow_ is the row the cells show now and topRow_ the row the bar asks for. Their distance
// d picks between a full reload and a shift of the cells already loaded.
void ThumbnailBrowser::refresh() {
  if (!open_ || loading_) return;
  view_.showSelection(0);
  selectedCell_ = 0;
  const int count = view_.count();
  const int v = topRow_;
  const int first = v * kBrowserColumns;
  const int d = std::abs(v - shownTopRow_);
  // d 0 is an explicit refresh, or one after open, add or delete; a jump of more than four rows
  // keeps no cell in view. Either case reloads all twenty cells.
  if (d == 0 || d > kBrowserLargeChange) {
    // n is the number of items from row v onwards, up to 20. For example, with count 23 and first
    // 20, n is 3, so cells 4..20 are hidden and items 21..23 load into cells 1..3.
    const int n = std::min(kBrowserCells, std::max(0, count - first));
    for (int c = n + 1; c <= kBrowserCells; ++c) view_.hideCell(c);
    shownTopRow_ = v;
    if (n > 0) loadCells(first + 1, 1, n);
    return;
  }
  // For example, moving from row 1 to row 2 gives d 1 and shift 5. Cells 6..20 move into cells
  // 1..15, cells 16..20 are hidden, and items 26..30 load into them; loadCells stops at count.
  const int shift = d * kBrowserColumns;
  const int oldTop = shownTopRow_;
  shownTopRow_ = v;
  if (v > oldTop) {
    // Down: the lower cells move up; the new rows load at the bottom.
    for (int c = 1; c <= kBrowserCells - shift; ++c) {
      // Cell c stands for item first + c. It is hidden when no such item exists, because the list
      // may have shrunk.
      if (first + c <= count) view_.moveCell(c + shift, c);
      else view_.hideCell(c);
    }
    for (int c = kBrowserCells - shift + 1; c <= kBrowserCells; ++c) view_.hideCell(c);
    // oldTop*5 + 21 equals first + (20 - shift) + 1, the item for the first new cell at the
    // bottom.
    loadCells(oldTop * kBrowserColumns + kBrowserCells + 1, kBrowserCells - shift + 1, kBrowserCells);
  } else {
    // Up: the upper cells move down; the new rows load at the top.
    for (int c = kBrowserCells; c >= shift + 1; --c) {
      if (first + c <= count) view_.moveCell(c - shift, c);
      else view_.hideCell(c);
    }
    for (int c = 1; c <= shift; ++c) view_.hideCell(c);
    loadCells(first + 1, 1, shift);
  }
}

// item is a 1-based queue-list item and firstCell..lastCell the cells it fills; the last item is
// capped at count. pollEvents between cells lets Esc set closeRequested_, and the close is then
// done here. A closed window ends the loop before the next cell loads.
void ThumbnailBrowser::loadCells(int item, int firstCell, int lastCell) {
  if (!open_) return;
  loading_ = true;
  view_.showLoading(true);
  item = std::max(1, item);
  const int last = std::min(item + (lastCell - firstCell), view_.count());
  for (int i = item, k = firstCell; i <= last; ++i, ++k) {
    view_.pollEvents();
    if (closeRequested_) close();
    if (!open_) {
      loading_ = false;
      return;
    }
    view_.loadCell(k, i);
  }
  loading_ = false;
  view_.showLoading(false);
}

// While a load runs, closing is left to the load loop, which checks the flag between two cells;
// otherwise the window closes at once.
void ThumbnailBrowser::cancelKey() {
  if (loading_) closeRequested_ = true;
  else close();
}

void ThumbnailBrowser::close() {
  if (!open_) return;
  open_ = false;
  closeRequested_ = false;
  view_.closed();
}

// The item under a cell is cell + topRow_*5: cell 3 at top row 2 is item 13. Cells beyond the end
// of the list do nothing.
void ThumbnailBrowser::pressCell(int cell) {
  if (loading_ || !open_ || cell < 1 || cell > kBrowserCells) return;
  const int item = cell + topRow_ * kBrowserColumns;
  if (item > view_.count()) return;
  view_.setCaption(view_.captionOfItem(item));
  selectedCell_ = cell;
  view_.showSelection(cell);
}

// While a load runs the caption is left alone; otherwise it goes back to the fixed caption.
void ThumbnailBrowser::releaseCell() {
  if (!loading_) view_.setCaption(kBrowserCaption);
}

void ThumbnailBrowser::addImage() {
  if (loading_) return;
  if (view_.companionLocked()) {
    view_.flashCompanionNote();
    return;
  }
  const std::string chosen = view_.chooseImage();
  if (chosen.empty() || !view_.addImage(chosen)) return;
  const int count = view_.count();
  // At 21 entries the scroll bar has just appeared. Setting shownTopRow_ to topRow_ gives d 0, so
  // the refresh below reloads the whole grid.
  if (count == kBrowserCells + 1) shownTopRow_ = topRow_;
  showScroll();
  refresh();
}

void ThumbnailBrowser::deleteImage() {
  if (loading_) return;
  if (view_.companionLocked()) {
    view_.flashCompanionNote();
    return;
  }
  if (selectedCell_ == 0) {
    view_.message(kSelectImageFirst);
    return;
  }
  const int item = selectedCell_ + topRow_ * kBrowserColumns;
  if (item < 1 || item > view_.count()) return;
  const queue::DeleteChoice choice = view_.askDelete();
  if (choice == queue::DeleteChoice::Cancel) return;
  view_.deleteItem(item, choice);
  const int count = view_.count();
  // Once the list fits in one screen the grid goes back to row 0. Otherwise the top row is capped
  // to the new maximum: with 25 entries left, a top row of 5 becomes 4.
  if (count <= kBrowserCells) topRow_ = shownTopRow_ = 0;
  topRow_ = std::min(topRow_, BrowserScrollMaximum(count));
  // The rows below the deleted cell all move: the grid is loaded again.
  shownTopRow_ = topRow_;
  showScroll();
  refresh();
}

}  // namespace lumadex::config
