// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The thumbnail browser ("ThumNail"): a non-modal window of 5 x 4 cells over
// the configuration window's queue list, driven by config/thumbnail_browser.h.
// Between two cells of a load Qt's event loop runs, so "&Cancel Load", Esc,
// C and the left button act while thumbnails load.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <functional>
#include <memory>

#include "config/queue_list.h"
#include "config/thumbnail_browser.h"
#include "config/ui/dialog_services.h"
#include "config/ui/kept_image.h"
#include "imaging/picbuf.h"
#include "queue/context.h"

namespace lumadex::config::ui {

// What the browser reaches of the configuration window.
struct BrowserWiring {
  queue::QueueContext* queue = nullptr;
  QueueListView* list = nullptr;
  QWidget* configWindow = nullptr;
  std::function<bool()> companionLocked;
  std::function<void()> flashCompanionNote;
  std::function<int()> firstVisibleIndex;         // of the queue list, from 0
  std::function<std::string()> chooseImage;       // the chooser in its add mode
  std::function<queue::DeleteChoice()> askDelete; // the delete dialog
  std::function<void()> about;
  std::function<void()> closed;                   // the window has closed
};

class ThumbnailWindow : public QMainWindow, private BrowserView {
 public:
  ThumbnailWindow(QWidget* parent, DialogServices services, BrowserWiring wiring);
  ~ThumbnailWindow() override;
  void start();
  ThumbnailBrowser& browser() { return browser_; }
  QLabel* cell(int k) const { return cells_[static_cast<size_t>(k - 1)]; }
  QLabel* caption(int k) const { return captions_[static_cast<size_t>(k - 1)]; }
  QScrollBar* scrollBar() const { return scroll_; }
  QTimer& refreshTimer() { return timer_; }
  int cellsLoaded() const { return cellsLoaded_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // BrowserView.
  int count() const override;
  void hideCell(int cell) override;
  void moveCell(int from, int to) override;
  void loadCell(int cell, int item) override;
  void showLoading(bool loading) override;
  void pollEvents() override;
  void showScrollBar(bool shown, int maximum, int value) override;
  void showSelection(int cell) override;
  void setCaption(const std::string& caption) override;
  void closed() override;
  bool companionLocked() override;
  void enableEditCommands(bool enabled) override;
  void flashCompanionNote() override;
  void message(const std::string& text) override;
  queue::DeleteChoice askDelete() override;
  void deleteItem(int item, queue::DeleteChoice choice) override;
  std::string chooseImage() override;
  bool addImage(const std::string& path) override;
  std::string captionOfItem(int item) override;

  void drawGrid();
  void wheelOverGrid(QWheelEvent* e);
  // Shows a cell's file name under its picture.
  void showCaption(int k, const QString& name);
  void placeCellPicture(int k, const QPixmap& pm);

  DialogServices s_;
  BrowserWiring w_;
  ThumbnailBrowser browser_;
  QWidget* grid_;
  std::array<QLabel*, kBrowserCells> cells_{};
  std::array<QLabel*, kBrowserCells> captions_{};
  QLabel* frame_;
  QScrollBar* scroll_;
  QTimer timer_;
  QAction* cancelLoad_ = nullptr;
  QAction* add_ = nullptr;
  QAction* delete_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  imaging::Picbuf cellBuffer_, scratch_;
  imaging::Image paletteHolder_;
  int cellsLoaded_ = 0;
  int wheelRest_ = 0;  // the part of a wheel notch not yet scrolled
  bool closing_ = false;
};

}  // namespace lumadex::config::ui
