// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The queue list of the "Images" page: a model that answers for the rows on
// screen and a report-style view with one column, "File Name". The rows are
// the list commands' (QueueListView); the view only shows them and reports
// clicks, releases and keys. It never sorts or edits a row.
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QTreeView>

#include <array>
#include <functional>
#include <vector>

#include "config/queue_list.h"

namespace lumadex::config::ui {

class QueueListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit QueueListModel(QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Rows are kept here; appended rows are announced to the view in one
  // batch when flush() runs.
  std::vector<ListRow>& rows() { return rows_; }
  void appendRow(ListRow row);
  void changed(int row);
  void removeAt(int row);
  void clear();
  void flush();
  // The tag of a row in its four-digit form.
  static constexpr int kTagRole = Qt::UserRole;

 private:
  std::vector<ListRow> rows_;
  int announced_ = 0;
  std::array<QIcon, 5> icons_;
};

class QueueListWidget : public QTreeView {
  Q_OBJECT
 public:
  explicit QueueListWidget(QWidget* parent);
  QueueListModel* listModel() const { return model_; }

  // Events for the list commands, set by the window.
  std::function<void(int row)> onRowClicked;             // 1-based
  std::function<void(bool rightButton)> onMouseReleased;
  std::function<void(int qtKey)> onKeyPressed;           // before the list moves its selection
  std::function<void()> onKeyReleased;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  // With LUMADEX32_LIST_RECORD naming a file, the rows (tag, selected, text)
  // are written there whenever they or the selection change, so that a
  // test in another process can read the list as the user sees it.
  void recordRows();
  QueueListModel* model_;
  QString recordPath_;
  bool recordQueued_ = false;
};

// The list commands' view of the widget: rows numbered from 1.
class QtQueueList : public QueueListView {
 public:
  explicit QtQueueList(QueueListWidget* widget) : w_(widget), m_(widget->listModel()) {}
  int rowCount() const override { return static_cast<int>(m_->rows().size()); }
  const ListRow& row(int r) const override { return m_->rows().at(static_cast<size_t>(r - 1)); }
  void setTextAndIcon(int r, const std::string& text, Int16 icon) override;
  void setIcon(int r, Int16 icon) override;
  void setEntryOf(int r, int slot, const std::string& path) override {
    ListRow& x = m_->rows().at(static_cast<size_t>(r - 1));
    x.slot = slot;
    x.path = path;
  }
  void appendRow(ListRow row) override { m_->appendRow(std::move(row)); }
  void removeRow(int r) override { m_->removeAt(r - 1); }
  void clearRows() override;
  bool isSelected(int r) const override;
  void setSelected(int r, bool on) override;
  void unselectAll() override;
  int focusRow() const override;
  void scrollTo(int r) override;
  int topRow() const override;
  void setTopRow(int r) override;
  void setFocusRow(int r) override;
  void flush() override;

 private:
  QModelIndex index(int r) const { return m_->index(r - 1, 0); }
  QueueListWidget* w_;
  QueueListModel* m_;
  int widest_ = 0;
};

}  // namespace lumadex::config::ui
