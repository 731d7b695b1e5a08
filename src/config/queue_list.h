// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The queue list as the commands see it: rows in queue order, each with its
// text, fit-status icon and tag (the queue position it shows), a selection
// of any rows and a focus row. Rows are numbered from 1. The window's list
// view implements it; MemoryQueueList is the same thing without a display.
#pragma once

#include <string>
#include <vector>

#include "common/numeric.h"

namespace lumadex::config {

struct ListRow {
  std::string text;
  Int16 icon = 4;    // fit status 1..5
  int tag = 0;       // queue position, shown as four digits
  int slot = 0;      // the slot of the entry the row shows; 0 when not known
  std::string path;  // the entry's trimmed path when the row was made
  bool operator==(const ListRow&) const = default;
};

// The four-digit form of a tag ("0042").
std::string TagText(int tag);

class QueueListView {
 public:
  virtual ~QueueListView() = default;
  virtual int rowCount() const = 0;
  virtual const ListRow& row(int r) const = 0;
  // Changes a row's text and icon; its tag stays.
  virtual void setTextAndIcon(int r, const std::string& text, Int16 icon) = 0;
  virtual void setIcon(int r, Int16 icon) = 0;
  // Changes the entry a row stands for (its slot and path); its tag stays.
  virtual void setEntryOf(int r, int slot, const std::string& path) = 0;
  virtual void appendRow(ListRow row) = 0;
  // Removes row r; every row whose tag is greater than r's has its tag
  // lowered by one, so the tags stay the positions.
  virtual void removeRow(int r) = 0;
  virtual void clearRows() = 0;
  virtual bool isSelected(int r) const = 0;
  virtual void setSelected(int r, bool on) = 0;
  virtual void unselectAll() = 0;
  // The row with the focus, 0 when none.
  virtual int focusRow() const = 0;
  virtual void scrollTo(int r) = 0;
  // The first row in view (0 when none), and a scroll that puts r there.
  virtual int topRow() const { return 0; }
  virtual void setTopRow(int r) { scrollTo(r); }
  // Gives row r the focus without changing the selection.
  virtual void setFocusRow(int r) { (void)r; }
  // Rows appended may reach the display in batches; this shows them now.
  virtual void flush() {}
};

class MemoryQueueList : public QueueListView {
 public:
  int rowCount() const override { return static_cast<int>(rows_.size()); }
  const ListRow& row(int r) const override { return rows_.at(static_cast<size_t>(r - 1)); }
  void setTextAndIcon(int r, const std::string& text, Int16 icon) override {
    auto& x = rows_.at(static_cast<size_t>(r - 1));
    x.text = text;
    x.icon = icon;
  }
  void setIcon(int r, Int16 icon) override { rows_.at(static_cast<size_t>(r - 1)).icon = icon; }
  void setEntryOf(int r, int slot, const std::string& path) override {
    auto& x = rows_.at(static_cast<size_t>(r - 1));
    x.slot = slot;
    x.path = path;
  }
  void appendRow(ListRow row) override {
    rows_.push_back(std::move(row));
    selected_.push_back(false);
  }
  void removeRow(int r) override {
    const int tag = row(r).tag;
    rows_.erase(rows_.begin() + (r - 1));
    selected_.erase(selected_.begin() + (r - 1));
    for (auto& x : rows_)
      if (x.tag > tag) --x.tag;
    if (focus_ > rowCount()) focus_ = rowCount();
  }
  void clearRows() override {
    rows_.clear();
    selected_.clear();
    focus_ = 0;
  }
  bool isSelected(int r) const override { return selected_.at(static_cast<size_t>(r - 1)); }
  void setSelected(int r, bool on) override { selected_.at(static_cast<size_t>(r - 1)) = on; }
  void unselectAll() override { selected_.assign(selected_.size(), false); }
  int focusRow() const override { return focus_; }
  void scrollTo(int r) override { scrolledTo = r; }

  void setFocusRow(int r) override { focus_ = r; }
  int topRow() const override { return top_; }
  void setTopRow(int r) override {
    top_ = r;
    scrolledTo = r;
  }
  // Selects exactly these rows, the first of them with the focus.
  void select(const std::vector<int>& rows) {
    unselectAll();
    for (int r : rows) setSelected(r, true);
    focus_ = rows.empty() ? 0 : rows.front();
  }
  std::vector<int> selectedRows() const {
    std::vector<int> out;
    for (int r = 1; r <= rowCount(); ++r)
      if (isSelected(r)) out.push_back(r);
    return out;
  }
  int scrolledTo = 0;

 private:
  std::vector<ListRow> rows_;
  std::vector<bool> selected_;
  int focus_ = 0;
  int top_ = 0;
};

}  // namespace lumadex::config
