// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The thumbnail browser's rules without its widgets: twenty cells over the
// queue list, the scroll bar's range, a refresh that keeps the cells still
// in view when the grid scrolls by one to four rows and loads only the rows
// that come in, a load that can be cancelled between cells, the selection,
// and the add and delete commands with their effect on the scroll bar.
#pragma once

#include <optional>
#include <string>

#include "queue/editing.h"

namespace lumadex::config {

inline constexpr int kBrowserCells = 20;
inline constexpr int kBrowserColumns = 5;
inline constexpr int kBrowserLargeChange = 4;
inline constexpr int kBrowserRefreshMs = 500;
inline constexpr const char* kBrowserLoadingCaption = "Updating images";
inline constexpr const char* kBrowserCaption = "Image Thumbnails";
inline constexpr const char* kSelectImageFirst = "Select an image first.";

// The scroll bar: shown above 20 entries, one step per row of five.
bool BrowserScrollShown(int count);
int BrowserScrollMaximum(int count);

// What the browser's window does for its rules.
class BrowserView {
 public:
  virtual ~BrowserView() = default;
  virtual int count() const = 0;
  virtual void hideCell(int cell) = 0;
  // Cell `to` takes over the picture and caption of cell `from`, re-centred, and shows.
  virtual void moveCell(int from, int to) = 0;
  // Fills cell `cell` with the thumbnail of queue-list item `item` (from 1) and shows it.
  virtual void loadCell(int cell, int item) = 0;
  // While loading: "&Cancel Load" shown, menus and scroll bar off, the caption.
  virtual void showLoading(bool loading) = 0;
  // Lets the window handle its pending input between two cells.
  virtual void pollEvents() = 0;
  virtual void showScrollBar(bool shown, int maximum, int value) = 0;
  virtual void showSelection(int cell) = 0;  // 0 hides the frame
  virtual void setCaption(const std::string& caption) = 0;
  // The window closes: the configuration window comes back.
  virtual void closed() = 0;
  // Commands.
  virtual bool companionLocked() = 0;
  // "&Add Image" and "&Delete Image" offered or not.
  virtual void enableEditCommands(bool enabled) = 0;
  virtual void flashCompanionNote() = 0;
  virtual void message(const std::string& text) = 0;
  virtual queue::DeleteChoice askDelete() = 0;
  virtual void deleteItem(int item, queue::DeleteChoice choice) = 0;
  virtual std::string chooseImage() = 0;
  // Adds the file; false when nothing was added (the queue full, an error).
  virtual bool addImage(const std::string& path) = 0;
  // The path of queue-list item `item`, shortened for the caption.
  virtual std::string captionOfItem(int item) = 0;
};

class ThumbnailBrowser {
 public:
  explicit ThumbnailBrowser(BrowserView& view) : view_(view) {}

  // Opening: the scroll bar from the queue list's first visible item (from 0).
  void open(int firstVisibleIndex);
  // The 500 ms timer fired (or "&Refresh display").
  void refresh();
  // The scroll bar moved; true when the refresh timer is to start.
  bool scrolled(int value);
  // Esc, "&Cancel Load", Exit or the window's own close.
  void cancelKey();
  void close();
  // A button pressed on cell k; ignored while loading. Released: the caption comes back.
  void pressCell(int cell);
  void releaseCell();
  void addImage();
  void deleteImage();

  bool isOpen() const { return open_; }
  bool loading() const { return loading_; }
  int topRow() const { return topRow_; }
  int shownTopRow() const { return shownTopRow_; }
  int selectedCell() const { return selectedCell_; }
  bool closeRequested() const { return closeRequested_; }

 private:
  void loadCells(int item, int firstCell, int lastCell);
  void showScroll();

  BrowserView& view_;
  bool open_ = false;
  bool loading_ = false;
  bool closeRequested_ = false;
  int topRow_ = 0;
  int shownTopRow_ = 0;
  int selectedCell_ = 0;
};

}  // namespace lumadex::config
