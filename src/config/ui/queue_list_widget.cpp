// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/queue_list_widget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

#include "config/ui/icons.h"

namespace lumadex::config::ui {

// Keeps the queue list's rows in a model that can hold more rows than it has told the view about.
// Appended rows wait until flush() announces them in one insertion. Each fit picture's icon is
// drawn at ratios 1 and 2. QueueListWidget is the tree view over that model. It passes clicks and
// keys to optional callbacks. When the LUMADEX32_LIST_RECORD environment variable names a file, it
// rewrites that file with every row's tag, selection and text after changes. QtQueueList adapts
// both to 1-based row numbers: it flushes before it selects, sets the top row or moves focus, and
// widens the single column to the widest text.
QueueListModel::QueueListModel(QObject* parent) : QAbstractListModel(parent) {
  for (int i = 0; i < 5; ++i) {
    const auto pic = static_cast<Picture>(static_cast<int>(Picture::FitStatus1) + i);
    QIcon icon;
    icon.addPixmap(DrawPicture(pic, 16, 16, 1.0));
    icon.addPixmap(DrawPicture(pic, 16, 16, 2.0));
    icons_[static_cast<size_t>(i)] = icon;
  }
}

// Only announced rows exist for the view; rows appended since the last flush stay hidden until
// then.
int QueueListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : announced_; }

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= announced_) return {};
  const ListRow& r = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(r.text);
    // Icon values are clamped to 1–5: 0 shows the first fit picture and 9 the fifth.
    case Qt::DecorationRole: return icons_[static_cast<size_t>(std::clamp<int>(r.icon, 1, 5) - 1)];
    case kTagRole: return QString::fromStdString(TagText(r.tag));
    default: return {};
  }
}

QVariant QueueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return QStringLiteral("File Name");
  return {};
}

void QueueListModel::appendRow(ListRow row) { rows_.push_back(std::move(row)); }

void QueueListModel::flush() {
  const int n = static_cast<int>(rows_.size());
  // With 10 stored rows and 7 announced, rows 7–9 are inserted in one call; nothing happens when
  // none are pending.
  if (n <= announced_) return;
  beginInsertRows({}, announced_, n - 1);
  announced_ = n;
  endInsertRows();
}

void QueueListModel::changed(int row) {
  if (row < announced_) emit dataChanged(index(row, 0), index(row, 0));
}

void QueueListModel::removeAt(int row) {
  // Flushing first makes every stored row known to the view, so the removed index is one the view
  // has.
  flush();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const int tag = rows_[static_cast<size_t>(row)].tag;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  announced_ = static_cast<int>(rows_.size());
  endRemoveRows();
  // The tags that follow step down so they stay the positions; they are
  // not shown, so the view is not told.
  for (auto& r : rows_)
    if (r.tag > tag) --r.tag;
}

void QueueListModel::clear() {
  beginResetModel();
  rows_.clear();
  announced_ = 0;
  endResetModel();
}

QueueListWidget::QueueListWidget(QWidget* parent) : QTreeView(parent), model_(new QueueListModel(this)) {
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setIconSize(QSize(16, 16));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(false);
  header()->setSectionsMovable(false);
  recordPath_ = qEnvironmentVariable("LUMADEX32_LIST_RECORD");
  if (!recordPath_.isEmpty()) {
    auto later = [this] {
      // Several changes in one pass of the event loop set a single zero-delay timer, so the file
      // is written once after them.
      if (recordQueued_) return;
      recordQueued_ = true;
      QTimer::singleShot(0, this, [this] {
        recordQueued_ = false;
        recordRows();
      });
    };
    connect(model_, &QAbstractItemModel::rowsInserted, this, later);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, later);
    connect(model_, &QAbstractItemModel::modelReset, this, later);
    connect(model_, &QAbstractItemModel::dataChanged, this, later);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, later);
  }
}

void QueueListWidget::recordRows() {
  // QSaveFile replaces the file only on commit, so readers see either the old list or the whole
  // new one; if it cannot be opened, nothing is written.
  QSaveFile out(recordPath_);
  if (!out.open(QIODevice::WriteOnly)) return;
  for (int r = 0; r < model_->rowCount(); ++r) {
    const QModelIndex i = model_->index(r, 0);
    // Each line holds the tag text, 1 or 0 for selection and the shown text, separated by tabs.
    const QString line = model_->data(i, QueueListModel::kTagRole).toString() + '\t' +
                         (selectionModel()->isSelected(i) ? "1" : "0") + '\t' + model_->data(i, Qt::DisplayRole).toString() +
                         '\n';
    out.write(line.toUtf8());
  }
  out.commit();
}

void QueueListWidget::mouseReleaseEvent(QMouseEvent* e) {
  // The row under the pointer is taken before the base class handles the release; the callback
  // gets it 1-based.
  const QModelIndex at = indexAt(e->position().toPoint());
  const bool right = e->button() == Qt::RightButton;
  QTreeView::mouseReleaseEvent(e);
  if (at.isValid() && onRowClicked) onRowClicked(at.row() + 1);
  if (onMouseReleased) onMouseReleased(right);
}

void QueueListWidget::keyPressEvent(QKeyEvent* e) {
  // The key callback runs before the view handles the key, and the release callback after.
  if (onKeyPressed) onKeyPressed(e->key());
  QTreeView::keyPressEvent(e);
}

void QueueListWidget::keyReleaseEvent(QKeyEvent* e) {
  QTreeView::keyReleaseEvent(e);
  if (onKeyReleased) onKeyReleased();
}

void QtQueueList::setTextAndIcon(int r, const std::string& text, Int16 icon) {
  // Row numbers are 1-based: r = 1 is rows_[0], and at() throws std::out_of_range for a row
  // outside the list.
  ListRow& x = m_->rows().at(static_cast<size_t>(r - 1));
  x.text = text;
  x.icon = icon;
  m_->changed(r - 1);
}

void QtQueueList::setIcon(int r, Int16 icon) {
  m_->rows().at(static_cast<size_t>(r - 1)).icon = icon;
  m_->changed(r - 1);
}

void QtQueueList::clearRows() {
  m_->clear();
  widest_ = 0;
}

bool QtQueueList::isSelected(int r) const { return w_->selectionModel()->isSelected(index(r)); }

void QtQueueList::setSelected(int r, bool on) {
  m_->flush();
  w_->selectionModel()->select(index(r), on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void QtQueueList::unselectAll() { w_->selectionModel()->clearSelection(); }

int QtQueueList::focusRow() const {
  const QModelIndex c = w_->currentIndex();
  return c.isValid() ? c.row() + 1 : 0;
}

void QtQueueList::scrollTo(int r) {
  if (r >= 1 && r <= rowCount()) w_->scrollTo(index(r));
}

int QtQueueList::topRow() const {
  const QModelIndex top = w_->indexAt(QPoint(0, 0));
  return top.isValid() ? top.row() + 1 : 0;
}

void QtQueueList::setTopRow(int r) {
  m_->flush();
  if (r >= 1 && r <= rowCount()) w_->scrollTo(index(r), QAbstractItemView::PositionAtTop);
}

void QtQueueList::setFocusRow(int r) {
  m_->flush();
  if (r >= 1 && r <= rowCount()) w_->selectionModel()->setCurrentIndex(index(r), QItemSelectionModel::NoUpdate);
}

void QtQueueList::flush() {
  // The count before flushing marks where the new rows start, so only they are measured into
  // widest_.
  const int from = m_->rowCount();
  m_->flush();
  // The column is as wide as the widest text, and never narrower than the list.
  const QFontMetrics fm(w_->font());
  for (int r = from; r < m_->rowCount(); ++r)
    widest_ = std::max(widest_, fm.horizontalAdvance(QString::fromStdString(m_->rows()[static_cast<size_t>(r)].text)));
  // A widest text of 200, a 16-pixel icon and 16 spare give 232; in a 300-pixel viewport the
  // column is 300.
  const int width = std::max(widest_ + w_->iconSize().width() + 16, w_->viewport()->width());
  if (w_->header()->sectionSize(0) != width) w_->header()->resizeSection(0, width);
}

}  // namespace lumadex::config::ui
