// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/thumbnail_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "common/text.h"
#include "config/help_contexts.h"
#include "config/properties_panel.h"
#include "config/ui/layout_font.h"
#include "config/ui/window_frames.h"
#include "imaging/palettes.h"
#include "imaging/preparation.h"
#include "platform/help_viewer.h"
#include "queue/editing.h"
#include "queue/paths.h"
#include "queue/record_io.h"

namespace lumadex::config::ui {

namespace {
// The grid is 440 by 400 pixels: cells of 88 by 100, so five columns and four rows, each with a
// 78-pixel square picture box inset 5 pixels from the cell's corner.
constexpr int kGridWidth = 440, kGridHeight = 400, kCellW = 88, kCellH = 100, kBox = 78;
}

// browser_ gets this window as its view; the menu lambdas below only forward to it, so every
// command goes through the browser's rules.
ThumbnailWindow::ThumbnailWindow(QWidget* parent, DialogServices services, BrowserWiring wiring)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::WindowMinimizeButtonHint),
      s_(std::move(services)),
      w_(std::move(wiring)),
      browser_(*this) {
  setObjectName("ThumNail");
  UseLayoutFont(this);
  // The window deletes itself once closed; WindowCommandDialogs holds it through a QPointer, which
  // then turns null, so the next showThumbnails builds a new one.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Image Queue");
  fileMenu_ = menuBar()->addMenu("&File");
  add_ = fileMenu_->addAction("&Add Image", this, [this] { browser_.addImage(); });
  add_->setObjectName("addImage");
  add_->setShortcut(QKeySequence("Ctrl+A"));
  delete_ = fileMenu_->addAction("&Delete Image", this, [this] { browser_.deleteImage(); });
  delete_->setObjectName("deleteImage");
  delete_->setShortcut(QKeySequence("Ctrl+D"));
  QAction* refresh = fileMenu_->addAction("&Refresh display", this, [this] { browser_.refresh(); });
  refresh->setShortcut(QKeySequence("Ctrl+B"));
  fileMenu_->addAction("E&xit", this, [this] { browser_.close(); });
  // "&Cancel Load" is a bare action on the menu bar, hidden until showLoading(true) shows it for
  // the length of a load.
  cancelLoad_ = menuBar()->addAction("&Cancel Load", this, [this] { browser_.cancelKey(); });
  cancelLoad_->setObjectName("cancelLoad");
  cancelLoad_->setVisible(false);
  // "&Help" stands at the right end of the menu bar, in a bar of its own in
  // the main bar's corner (styles other than Motif ignore a separator there).
  auto* helpBar = new QMenuBar(menuBar());
  helpBar->setObjectName("helpBar");
  helpMenu_ = helpBar->addMenu("&Help");
  menuBar()->setCornerWidget(helpBar, Qt::TopRightCorner);
  QAction* help = helpMenu_->addAction("&Help", this, [this] {
    if (s_.help) s_.help->viewer().showContext(kThumbnailsHelp);
  });
  help->setShortcut(QKeySequence("F1"));
  QAction* about = helpMenu_->addAction("&About", this, [this] {
    if (w_.about) w_.about();
  });
  about->setShortcut(QKeySequence("Shift+F1"));

  grid_ = new QWidget(this);
  grid_->setObjectName("grid");
  setCentralWidget(grid_);
  // The grid starts wide enough for the scroll bar; showScrollBar narrows it again when the bar is
  // hidden.
  grid_->setFixedSize(kGridWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent), kGridHeight);
  frame_ = new QLabel(grid_);
  frame_->setObjectName("selectionFrame");
  frame_->setStyleSheet("background: black");
  frame_->hide();
  // The mouse wheel anywhere over the grid scrolls it.
  grid_->installEventFilter(this);
  frame_->installEventFilter(this);
  // Cells are numbered from 1. Cell k sits at column (k-1) % kBrowserColumns and row (k-1) /
  // kBrowserColumns; with five columns, cell 7 is at column 1, row 1, its box at (93, 105) and its
  // caption at (93, 184).
  for (int k = 1; k <= kBrowserCells; ++k) {
    const int col = (k - 1) % kBrowserColumns, row = (k - 1) / kBrowserColumns;
    auto* c = new QLabel(grid_);
    c->setObjectName(QString("Image1_%1").arg(k));
    c->setFrameShape(QFrame::Box);
    c->setGeometry(col * kCellW + 5, row * kCellH + 5, kBox, kBox);
    // Only the picture boxes turn presses and releases into browser clicks in eventFilter; the
    // captions are filtered for the wheel alone.
    c->installEventFilter(this);
    c->hide();
    auto* t = new QLabel(grid_);
    t->setObjectName(QString("Label1_%1").arg(k));
    t->setAlignment(Qt::AlignCenter);
    t->setGeometry(col * kCellW + 5, row * kCellH + 84, 81, 15);
    t->installEventFilter(this);
    t->hide();
    cells_[static_cast<size_t>(k - 1)] = c;
    captions_[static_cast<size_t>(k - 1)] = t;
  }
  scroll_ = new QScrollBar(Qt::Vertical, grid_);
  scroll_->setObjectName("VScroll1");
  scroll_->setGeometry(kGridWidth, 0, style()->pixelMetric(QStyle::PM_ScrollBarExtent), kGridHeight);
  scroll_->setPageStep(kBrowserLargeChange);
  scroll_->hide();
  // The browser decides whether a scroll needs new thumbnails. Restarting the single-shot timer on
  // each accepted move means the refresh runs once, kBrowserRefreshMs after the bar stops moving.
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
    if (browser_.scrolled(v)) timer_.start();
  });
  timer_.setInterval(kBrowserRefreshMs);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { browser_.refresh(); });

  // The palette holder of few-colour displays.
  if (s_.env.screenColorDepth == 8) paletteHolder_ = imaging::BuildCommonPalette();
  else if (s_.env.screenColorDepth < 8) paletteHolder_ = imaging::BuildSixteenColorPalette();
  drawGrid();
}

ThumbnailWindow::~ThumbnailWindow() = default;

// The grid opens at the queue list's first visible row, counted from 0. The started timer calls
// browser_.refresh, so the first thumbnails load only after the window is shown.
void ThumbnailWindow::start() {
  browser_.open(w_.firstVisibleIndex ? w_.firstVisibleIndex() : 0);
  // Centred on the configuration window, which then hides.
  adjustSize();
  CentreOn(this, w_.configWindow);
  show();
  timer_.start();
  if (w_.configWindow && w_.configWindow->isVisible()) w_.configWindow->hide();
}

// The lines are painted once into a pixmap in the palette's Button, Light, Dark and Shadow
// colours. That pixmap goes in a label lowered beneath the cells, so each cell looks raised: a
// light edge at its top and left, a dark one at its bottom and right.
void ThumbnailWindow::drawGrid() {
  QPixmap pm(kGridWidth, kGridHeight);
  const QPalette pal = palette();
  pm.fill(pal.color(QPalette::Button));
  QPainter p(&pm);
  for (int row = 0; row < 4; ++row) {
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, row * kCellH + 1, kGridWidth, row * kCellH + 1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, row * kCellH + 99, kGridWidth, row * kCellH + 99);
  }
  for (int col = 0; col < kBrowserColumns; ++col) {
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(col * kCellW + 1, 0, col * kCellW + 1, kGridHeight);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(col * kCellW + 86, 0, col * kCellW + 86, kGridHeight);
  }
  // Each cell boundary gets a two-pixel shadow line straddling it; y = 100 fills rows 99 and 100.
  // The lines at 0 and at the far edges fall half outside the pixmap.
  for (int y = 0; y <= kGridHeight; y += kCellH) p.fillRect(0, y - 1, kGridWidth, 2, pal.color(QPalette::Shadow));
  for (int x = 0; x <= kGridWidth; x += kCellW) p.fillRect(x - 1, 0, 2, kGridHeight, pal.color(QPalette::Shadow));
  p.end();
  auto* back = new QLabel(grid_);
  back->setObjectName("gridLines");
  back->setPixmap(pm);
  back->setGeometry(0, 0, kGridWidth, kGridHeight);
  // The background takes the filter too, so a wheel turned over the lines between cells still
  // scrolls.
  back->installEventFilter(this);
  back->lower();
}

// With no queue wired in, the browser sees an empty queue.
int ThumbnailWindow::count() const { return w_.queue ? w_.queue->state.header.count : 0; }

void ThumbnailWindow::hideCell(int k) {
  cell(k)->hide();
  caption(k)->hide();
}

// The picture and its border are centred in the 78-pixel box. A 60 by 40 picture gives w = 62 and
// h = 42, so it is placed at (col*88 + 13, row*100 + 23). An empty pixmap leaves a 2-pixel box at
// the centre.
void ThumbnailWindow::placeCellPicture(int k, const QPixmap& pm) {
  const int col = (k - 1) % kBrowserColumns, row = (k - 1) / kBrowserColumns;
  const int w = pm.width() + 2, h = pm.height() + 2;  // with its one-pixel border
  cell(k)->setPixmap(pm);
  cell(k)->setGeometry(col * kCellW + 5 + (kBox - w) / 2, row * kCellH + 5 + (kBox - h) / 2, w, h);
}

void ThumbnailWindow::showCaption(int k, const QString& name) {
  // A name longer than the cell is shortened in its middle, so that its
  // start and its extension stay; the whole name is in the tooltip and
  // what a screen reader says.
  QLabel* c = caption(k);
  c->setText(c->fontMetrics().elidedText(name, Qt::ElideMiddle, c->contentsRect().width()));
  c->setToolTip(name);
  c->setAccessibleName(name);
}

// Moves a shown thumbnail without loading it again. The tooltip holds the unshortened name, so the
// caption is elided afresh for the target. The source cell is left as it is.
void ThumbnailWindow::moveCell(int from, int to) {
  const QPixmap pm = cell(from)->pixmap();
  placeCellPicture(to, pm);
  showCaption(to, caption(from)->toolTip());
  cell(to)->show();
  caption(to)->show();
}

// item is the list's 1-based row, and its tag is the queue position. The caption is taken from
// s_.queue.entry as it stands after PrepareThumbnailCell has run with that queue.
void ThumbnailWindow::loadCell(int k, int item) {
  if (!w_.list || item < 1 || item > w_.list->rowCount()) return;
  const int position = w_.list->row(item).tag;
  imaging::PrepareContext ctx{s_.env, s_.queue, s_.work, s_.values, cellBuffer_, scratch_, {}, {}, 0, 0, {}};
  // The palette holder is passed only when the constructor built one, that is, on displays of 8 or
  // fewer bits.
  imaging::ThumbnailCellContext cellCtx{ctx, paletteHolder_.width > 0 ? &paletteHolder_ : nullptr, s_.boxes};
  imaging::PrepareThumbnailCell(cellCtx, position);
  QPixmap pm;
  // The picture is converted only when cellBuffer_.contents() is 1; otherwise an empty pixmap is
  // placed, and the caption still shows.
  if (cellBuffer_.contents() == 1) pm = QPixmap::fromImage(ToQImage(cellBuffer_.picture()));
  placeCellPicture(k, pm);
  queue::PathParts parts;
  queue::SplitPath(trimBlanks(s_.queue.entry.path), parts);
  showCaption(k, QString::fromStdString(parts.fileName).toLower());
  cellBuffer_.clear();
  cell(k)->show();
  caption(k)->show();
  // The load runs in a loop that only polls events between cells, so the cell is painted now
  // rather than when the loop ends.
  cell(k)->repaint();
  caption(k)->repaint();
  ++cellsLoaded_;
}

// While loading, the menus and the scroll bar are disabled, so only Cancel Load, the keys in
// keyPressEvent and cell clicks reach the browser.
void ThumbnailWindow::showLoading(bool loading) {
  cancelLoad_->setVisible(loading);
  fileMenu_->setEnabled(!loading);
  helpMenu_->setEnabled(!loading);
  scroll_->setEnabled(!loading);
  setWindowTitle(loading ? kBrowserLoadingCaption : kBrowserCaption);
}

// Runs Qt's event loop between two cells of a load. A close or a cancel can therefore arrive while
// the load is still on the stack, which closeEvent and closed() allow for.
void ThumbnailWindow::pollEvents() { QCoreApplication::processEvents(); }

void ThumbnailWindow::showScrollBar(bool shown, int maximum, int value) {
  // With the signals blocked, setting the range and the value does not call browser_.scrolled or
  // restart the refresh timer.
  const QSignalBlocker block(scroll_);
  scroll_->setRange(0, maximum);
  scroll_->setValue(value);
  scroll_->setVisible(shown);
  const int extent = shown ? scroll_->width() : 0;
  grid_->setFixedSize(kGridWidth + extent, kGridHeight);
  adjustSize();
}

// Cell 0 means no selection. Otherwise the black label, 2 pixels larger on every side and stacked
// under the cell, shows as a 2-pixel border around it.
void ThumbnailWindow::showSelection(int k) {
  if (k == 0) {
    frame_->hide();
    return;
  }
  frame_->setGeometry(cell(k)->geometry().adjusted(-2, -2, 2, 2));
  frame_->show();
  frame_->stackUnder(cell(k));
}

void ThumbnailWindow::setCaption(const std::string& c) { setWindowTitle(QString::fromStdString(c)); }

// closing_ is set before QMainWindow::close. The closeEvent that this sends then accepts at once,
// without calling browser_.close a second time. The configuration window is shown again before the
// wiring hears of the close.
void ThumbnailWindow::closed() {
  timer_.stop();
  paletteHolder_ = {};
  if (w_.configWindow) w_.configWindow->show();
  if (w_.closed) w_.closed();
  if (!closing_) {
    closing_ = true;
    QMainWindow::close();
  }
}

bool ThumbnailWindow::companionLocked() { return w_.companionLocked && w_.companionLocked(); }
void ThumbnailWindow::enableEditCommands(bool enabled) {
  add_->setEnabled(enabled);
  delete_->setEnabled(enabled);
}
void ThumbnailWindow::flashCompanionNote() {
  if (w_.flashCompanionNote) w_.flashCompanionNote();
}
void ThumbnailWindow::message(const std::string& text) { s_.boxes.message(text); }
queue::DeleteChoice ThumbnailWindow::askDelete() {
  return w_.askDelete ? w_.askDelete() : queue::DeleteChoice::Cancel;
}

void ThumbnailWindow::deleteItem(int item, queue::DeleteChoice choice) {
  if (!w_.queue || !w_.list || item < 1 || item > w_.list->rowCount()) return;
  // The entry the item shows, found by its slot and file in the queue as
  // the file holds it now.
  const ListRow row = w_.list->row(item);
  // A row without a slot of its own has its slot looked up from its queue position in the header.
  const int slot = row.slot > 0 ? row.slot : queue::SlotOf(w_.queue->state.header, row.tag);
  queue::DeleteSlot(*w_.queue, slot, row.path, choice);
}

std::string ThumbnailWindow::chooseImage() { return w_.chooseImage ? w_.chooseImage() : std::string(); }

bool ThumbnailWindow::addImage(const std::string& path) {
  return w_.queue && queue::AddBrowsedImage(*w_.queue, path);
}

// Reads the item's entry into s_.queue and shortens its path to 363 pixels in the window's font.
// It returns an empty string for a row or position out of range, or when the entry cannot be read.
std::string ThumbnailWindow::captionOfItem(int item) {
  if (!w_.list || item < 1 || item > w_.list->rowCount()) return {};
  queue::QueueState& q = s_.queue;
  const int position = w_.list->row(item).tag;
  if (position < 1 || position > q.header.count) return {};
  if (!queue::ReadEntry(q, s_.env.queueFilePath, queue::SlotOf(q.header, position))) return {};
  const QFontMetrics fm(font());
  return ShortenPathToFit(trimBlanks(q.entry.path), 363,
                          [&](const std::string& t) { return fm.horizontalAdvance(QString::fromStdString(t)); });
}

void ThumbnailWindow::closeEvent(QCloseEvent* e) {
  // The rules closed the window (a cancelled load ends that way, while the
  // load is still on the stack): it goes, loading or not.
  if (closing_) {
    e->accept();
    return;
  }
  // During a load, the close box only asks the load to cancel; the window stays open.
  if (browser_.loading()) {
    browser_.cancelKey();
    e->ignore();
    return;
  }
  // closing_ is set before browser_.close. If that leads back to closed(), the window is not
  // closed a second time.
  closing_ = true;
  browser_.close();
  e->accept();
}

// Esc is always swallowed and cancels a running load. C cancels only while loading; at other times
// it goes on to QMainWindow.
void ThumbnailWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape || (browser_.loading() && e->key() == Qt::Key_C)) {
    if (browser_.loading()) browser_.cancelKey();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void ThumbnailWindow::wheelOverGrid(QWheelEvent* e) {
  // One row a notch; touchpads give parts of a notch, summed until one is whole.
  if (scroll_->isHidden() || !scroll_->isEnabled()) return;
  // A notch is 120 in angleDelta. Touchpad deltas of 40, 40 and 50 sum to 130, which scrolls one
  // row and keeps 10. Negative sums truncate toward zero the same way. A positive delta lowers the
  // value, moving up the queue.
  wheelRest_ += e->angleDelta().y();
  const int rows = wheelRest_ / 120;
  wheelRest_ -= rows * 120;
  if (rows != 0) scroll_->setValue(scroll_->value() - rows);
}

bool ThumbnailWindow::eventFilter(QObject* o, QEvent* e) {
  // The wheel is taken from any filtered widget (grid, frame, background, boxes and captions) and
  // consumed.
  if (e->type() == QEvent::Wheel && o != scroll_) {
    wheelOverGrid(static_cast<QWheelEvent*>(e));
    return true;
  }
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
    for (int k = 1; k <= kBrowserCells; ++k) {
      if (o != cell(k)) continue;
      if (e->type() == QEvent::MouseButtonPress) browser_.pressCell(k);
      else browser_.releaseCell();
      return true;
    }
  }
  return QMainWindow::eventFilter(o, e);
}

}  // namespace lumadex::config::ui
