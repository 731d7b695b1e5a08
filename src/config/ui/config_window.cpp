// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/config_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "config/edit_command.h"
#include "config/layout.h"
#include "config/menu_table.h"
#include "config/ui/icons.h"
#include "config/ui/layout_font.h"
#include "config/ui/resize_dialogs.h"
#include "platform/file_store.h"
#include "platform/help_viewer.h"
#include "queue/file_errors.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"
#include "settings/settings.h"

namespace lumadex::config::ui {

namespace {

// Rounds the device pixel ratio up to a whole number so the backdrop image uses an integer scale:
// 1.25 gives 2, and 1.0 stays 1.
int WholeRatio(const QWidget* w) { return static_cast<int>(std::ceil(w->devicePixelRatioF())); }

// Sets the widget's object name and its geometry from a layout box. It returns the same pointer,
// so creating and placing a widget fit in one expression.
template <typename W>
W* Place(W* w, const char* name, layout::Box b) {
  w->setObjectName(name);
  w->setGeometry(b.x, b.y, b.w, b.h);
  return w;
}

ClickLabel* ToolbarPicture(QWidget* parent, const char* name, layout::Box b, Picture pic, qreal ratio) {
  auto* l = Place(new ClickLabel(parent), name, b);
  l->setPixmap(DrawPicture(pic, b.w, b.h, ratio));
  return l;
}

// The colour value holds red in the low byte, then green, then blue; bits above the third byte are
// ignored. For example, 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor FromColorValue(Int32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Only the keys the queue list's key map knows are mapped; every other key becomes ListKey::Other.
ListKey ListKeyOf(int key) {
  switch (key) {
    case Qt::Key_Delete: return ListKey::Delete;
    case Qt::Key_Space: return ListKey::Space;
    case Qt::Key_Up: return ListKey::Up;
    case Qt::Key_Down: return ListKey::Down;
    case Qt::Key_A: return ListKey::A;
    case Qt::Key_D: return ListKey::D;
    case Qt::Key_E: return ListKey::E;
    case Qt::Key_O: return ListKey::O;
    case Qt::Key_Q: return ListKey::Q;
    case Qt::Key_R: return ListKey::R;
    case Qt::Key_S: return ListKey::S;
    case Qt::Key_T: return ListKey::T;
    case Qt::Key_W: return ListKey::W;
    case Qt::Key_F1: return ListKey::F1;
    default: return ListKey::Other;
  }
}

KeyPress KeyPressOf(const QKeyEvent* k) {
  // Only Ctrl and Shift are carried; Alt and the other modifiers are dropped.
  return {ListKeyOf(k->key()), (k->modifiers() & Qt::ControlModifier) != 0, (k->modifiers() & Qt::ShiftModifier) != 0};
}

// Null data, data with no URLs, or URLs that are all non-local give an empty list, which the drag
// and drop handlers take as a refusal.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

// The actions whose enabled, checked and visible state syncChecks copies from the list commands
// after every menu command or mapped key.
constexpr const char* kCheckable[] = {"fileNameOnly", "fullPath", "sequential", "random",
                                      "startWithFirst", "tiled", "singleImage", "correctGamma"};

}  // namespace

Backdrop::Backdrop(QWidget* parent) : QWidget(parent) {
  setObjectName("backdrop");
  setFixedSize(layout::kClientWidth, layout::kClientHeight);
  clear();
}

void Backdrop::clear() {
  // Replaces the kept image with a blank one at the client size, filled with the palette's button
  // colour. Anything drawn before is lost, so a caller that needs the monitor draws it again.
  image_ = std::make_unique<KeptImage>(layout::kClientWidth, layout::kClientHeight, WholeRatio(this),
                                       palette().color(QPalette::Button));
}

void Backdrop::drawMonitorAndEdges() {
  // Recorded so that a palette change knows to draw the monitor and edges again.
  drawn_ = true;
  DrawMonitor(*image_, layout::kMonitorX, layout::kMonitorY);
  KeptImage& img = *image_;
  const QPalette pal = palette();
  const int x1 = layout::kToolbarEdgeX;
  // The toolbar's edges: a dark and a shadow line at y 28 and 29 out to kToolbarEdgeX, a shadow
  // line down at that x, and a light line along the whole top row.
  Line(img, 0, 28, x1, 28, ToRgb(pal.color(QPalette::Dark)));
  Line(img, 0, 29, x1, 29, ToRgb(pal.color(QPalette::Shadow)));
  Line(img, x1, 0, x1, 29, ToRgb(pal.color(QPalette::Shadow)));
  Line(img, 0, 0, img.width(), 0, ToRgb(pal.color(QPalette::Light)));
  update();
}

void Backdrop::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::PaletteChange) return;
  // On a palette change the image is rebuilt in the new colours; the monitor and edges come back
  // only if they had been drawn already.
  clear();
  if (drawn_) drawMonitorAndEdges();
  update();
}

void Backdrop::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), image_->image());
}

ConfigWindow::ConfigWindow(ConfigWindowServices services)
    : s_(std::move(services)),
      pagesCtx_{s_.registry, s_.env, s_.values, s_.profilePath},
      handlers_(pagesCtx_),
      coreCtx_{s_.registry, s_.env, s_.values, s_.queue, s_.work, s_.closeTries, s_.windowTitled, s_.profilePath},
      core_(coreCtx_, *this),
      queueCtx_{s_.env, s_.queue, s_.boxes, nullptr, {}, this, {}, {}} {
  // queueCtx_ starts with a null chooser and empty callbacks; the constructor body fills them in,
  // the chooser only once one exists.
  queueCtx_.writeQueueName = [this](const std::string& path) {
    settings::WriteOwnSetting(s_.registry, s_.env, "QueueName", path);
  };
  queueCtx_.currentWallpaper = s_.currentWallpaper;
  // After the control's own signal has run: the box is answered, then the
  // controls are set back to what is stored.
  pagesCtx_.writeFailed = [this](int error) {
    // A zero-time single shot runs the error box and the reload from the event loop, after the
    // control's signal handler has returned.
    QTimer::singleShot(0, this, [this, error] { settingNotStored(error); });
  };
  // With no dialogs supplied the window makes its own and owns them. Their position hooks hide
  // this window while a position is chosen, then show it again with the panel refreshed.
  if (!s_.commandDialogs) {
    ownDialogs_ = std::make_unique<WindowCommandDialogs>(this, s_.boxes, [this] { return dialogServices(); });
    ownDialogs_->positionHooks = {[this] { hide(); },
                                  [this] {
                                    show();
                                    refreshPropertiesPanel();
                                  }};
    // s_.commandDialogs then points into ownDialogs_, so the two share the dialogs' lifetime.
    s_.commandDialogs = ownDialogs_.get();
  }
  setWindowTitle(QString::fromStdString(s_.env.programTitle));
  setWindowIcon(WindowIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setObjectName("Config");
  UseLayoutFont(this);

  backdrop_ = new Backdrop(this);
  setCentralWidget(backdrop_);
  QWidget* client = backdrop_;
  const qreal ratio = devicePixelRatioF();
  buildToolbar(client);

  pane_ = Place(new QWidget(client), "pane", layout::kPane);
  // A native window gives the pane its own window id, which firstPaint hands to the preview.
  // WA_DontCreateNativeAncestors keeps its parents from becoming native as well.
  pane_->setAttribute(Qt::WA_NativeWindow);
  pane_->setAttribute(Qt::WA_DontCreateNativeAncestors);
  pane_->setAutoFillBackground(true);
  pane_->setAccessibleName("Preview");
  pane_->setAccessibleDescription("The screen saver running as it will on the screen");
  // The still picture has the same box as the pane and starts hidden.
  stillPicture_ = Place(new QLabel(client), "stillPicture", layout::kPane);
  stillPicture_->hide();

  // The image properties panel fills this frame; the note takes its place
  // while the companion lock holds.
  propertiesFrame_ = Place(new QFrame(client), "propertiesFrame", layout::kPropertiesFrame);
  propertiesFrame_->setFrameShape(QFrame::StyledPanel);
  const layout::Box pane = layout::kPane;
  panel_ = new PropertiesPanel(propertiesFrame_, client, QRect(pane.x, pane.y, pane.w, pane.h), dialogServices());
  // A chooser is made only when none was supplied; queueCtx_ then takes whichever one s_ holds.
  if (!s_.chooser) {
    chooser_ = std::make_unique<DialogQueueFileChooser>(this, dialogServices());
    s_.chooser = chooser_.get();
  }
  queueCtx_.chooser = s_.chooser;
  note_ = Place(new QLabel(QString::fromUtf8(kCompanionNoteText), client), "companionNote", layout::kCompanionNote);
  note_->setWordWrap(true);
  note_->hide();

  auto* images = new QFrame(client);
  SetUpPageFrame(images, "imagesPage");
  entryPage_ = new EntryPage(client, handlers_);
  exitPage_ = new ExitPage(client, handlers_);
  effectsPage_ = new EffectsPage(client, handlers_);
  // A page's place in pages_ is the page number that showPage compares against, so the images
  // frame is page 0.
  pages_ = {images, entryPage_, exitPage_, effectsPage_};
  // Also creates the arrows, the two popups and timer3_, which wireCommands connects later.
  buildQueueList(images);

  tabStrip_ = new TabStrip(client);
  tabStrip_->move(layout::kTabStrip.x, layout::kTabStrip.y);
  tabStrip_->raise();
  // Tab goes from the toolbar to the page tabs, then to the page.
  QWidget::setTabOrder(helpPicture_, tabStrip_->caption(0));
  // The captions are chained in index order after the help picture, so Tab visits tab 0, then 1,
  // and so on.
  for (int i = 1; i < kPageCount; ++i) QWidget::setTabOrder(tabStrip_->caption(i - 1), tabStrip_->caption(i));
  connect(tabStrip_, &TabStrip::tabClicked, this, [this](int i) { core_.tabClicked(static_cast<Int16>(i)); });

  queueIcon_ = Place(new ClickLabel(client), "queueIcon", layout::kQueueIcon);
  queueIcon_->setPixmap(DrawPicture(Picture::Queue, layout::kQueueIcon.w, layout::kQueueIcon.w, ratio));
  queueIcon_->setAlignment(Qt::AlignCenter);
  queueLabel_ = Place(new ClickLabel(client), "queueLabel", layout::kQueueLabel);
  queueIcon_->setAccessibleName("Queue files");
  queueIcon_->setAccessibleDescription("Lists the queue files of this folder to switch to");
  queueLabel_->setAccessibleDescription("Lists the queue files of this folder to switch to");

  ok_ = Place(new QPushButton("OK", client), "okButton", layout::kOkButton);
  ok_->setDefault(true);
  ok_->raise();
  // OK only asks to close; closeEvent decides whether the close goes ahead.
  connect(ok_, &QPushButton::clicked, this, &QWidget::close);

  buildMenus();
  // qtList_ wraps the list widget made by buildQueueList, and listCommands_ needs qtList_ and
  // s_.commandDialogs, so these lines must follow both.
  qtList_ = std::make_unique<QtQueueList>(queueList_);
  listCommands_ = std::make_unique<ListCommands>(coreCtx_, core_, queueCtx_, *qtList_, *s_.commandDialogs, *this);
  if (ownDialogs_) {
    // These callbacks use listCommands_, so they are set only once it exists.
    ownDialogs_->services = [this] { return dialogServices(); };
    ownDialogs_->severalSelected = [this] { return listCommands_->SeveralSelected(); };
    ownDialogs_->browserWiring = [this] {
      BrowserWiring w;
      w.queue = &queueCtx_;
      w.list = qtList_.get();
      w.configWindow = this;
      w.companionLocked = [this] { return core_.companionRefuses(); };
      w.firstVisibleIndex = [this] {
        // Takes the row under the list's top-left corner as the first visible row, or 0 when no
        // row is there, as for an empty list.
        const QModelIndex top = queueList_->indexAt(QPoint(0, 0));
        return top.isValid() ? top.row() : 0;
      };
      // The note of this window cannot be seen while the browser is open: a
      // refused command shows its text in a box.
      w.flashCompanionNote = [this] { s_.boxes.message(kCompanionNoteText); };
      // Clearing thumbnailsOpen lets syncWithQueueFile sync again and stops changeEvent from
      // handing over to the browser.
      w.closed = [this] { core_.state().thumbnailsOpen = false; };
      return w;
    };
  }
  queueCtx_.observer = listCommands_.get();
  wireCommands();
  wirePropertiesPanel();
  // The filter sees key events for the whole application; eventFilter keeps only those meant for
  // widgets of this window.
  qApp->installEventFilter(this);

  companionTimer_.setInterval(1000);
  connect(&companionTimer_, &QTimer::timeout, this, [this] { core_.companionTick(); });
  companionTimer_.start();
  closeTimer_.setSingleShot(true);
  // When this single shot fires it calls close(), so closeEvent and core_.closeRequested run
  // again.
  closeTimer_.setInterval(kCloseRetryMs);
  connect(&closeTimer_, &QTimer::timeout, this, &QWidget::close);
  syncTimer_.setSingleShot(true);
  // Every watcher event restarts this 150 ms single shot, so a burst of changes gives one sync.
  syncTimer_.setInterval(150);
  connect(&syncTimer_, &QTimer::timeout, this, &ConfigWindow::syncWithQueueFile);
  connect(&queueWatcher_, &QFileSystemWatcher::fileChanged, this, [this] { syncTimer_.start(); });
  connect(&queueWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] { syncTimer_.start(); });
}

void ConfigWindow::watchQueueFile() {
  const QString file = QString::fromStdString(s_.env.queueFilePath);
  const QString folder = QFileInfo(file).absolutePath();
  // A file replaced by another program (written aside, then renamed) is a
  // new file: it is watched afresh each time.
  const QStringList files = queueWatcher_.files(), folders = queueWatcher_.directories();
  // All watched files are dropped and the current one added again, since a file replaced by a
  // rename is a different file to the watcher.
  if (!files.isEmpty()) queueWatcher_.removePaths(files);
  // The folder watch stays when it is exactly this folder; otherwise every watched folder is
  // dropped.
  if (!folders.isEmpty() && folders != QStringList{folder}) queueWatcher_.removePaths(folders);
  // A file that does not exist is not watched; the folder watch then reports when it appears.
  if (QFileInfo::exists(file)) queueWatcher_.addPath(file);
  if (!queueWatcher_.directories().contains(folder) && QFileInfo(folder).isDir()) queueWatcher_.addPath(folder);
}

void ConfigWindow::syncWithQueueFile() {
  // Not while a dialog or a box is up (it may be editing the queue in
  // memory), nor while a command or a fill runs, nor while the thumbnail
  // browser shows the same rows by number: then a little later.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || s_.env.loading ||
      s_.queue.fileBusy || s_.queue.listFilling || core_.state().thumbnailsOpen) {
    // Retried in 500 ms. start(500) also sets the interval to 500, and a sync that goes ahead sets
    // it back to 150.
    syncTimer_.start(500);
    return;
  }
  syncTimer_.setInterval(150);
  listCommands_->SyncWithFile();
  // Watching afresh after the sync picks up a file that was replaced.
  watchQueueFile();
}

// Removes the application-wide event filter installed by the constructor.
ConfigWindow::~ConfigWindow() { qApp->removeEventFilter(this); }

void ConfigWindow::buildQueueList(QFrame* images) {
  queueList_ = Place(new QueueListWidget(images), "queueList", layout::kQueueList);
  queueList_->setAccessibleName("Image queue");
  queueList_->setAccessibleDescription("The pictures of the queue, in the order they are shown");
  const qreal ratio = devicePixelRatioF();
  const int side = 24;
  // The arrows are 24 pixels square, 6 pixels left of the list. The top arrow lines up with the
  // list's top, the bottom arrow with its bottom edge.
  const int x = layout::kQueueList.x - side - 6;
  const int ys[2] = {layout::kQueueList.y, layout::kQueueList.y + layout::kQueueList.h - side};
  const Picture active[2] = {Picture::MoveUp, Picture::MoveDown};
  const Picture inactive[2] = {Picture::MoveUpInactive, Picture::MoveDownInactive};
  const char* names[2] = {"moveUp", "moveDown"};
  const char* inactiveNames[2] = {"moveUpInactive", "moveDownInactive"};
  for (int i = 0; i < 2; ++i) {
    // An inactive picture and an active ClickLabel share each spot. The active one starts hidden,
    // and showArrows shows one or the other.
    inactiveArrows_[i] = Place(new QLabel(images), inactiveNames[i], {x, ys[i], side, side});
    inactiveArrows_[i]->setPixmap(DrawPicture(inactive[i], side, side, ratio));
    arrows_[i] = Place(new ClickLabel(images), names[i], {x, ys[i], side, side});
    arrows_[i]->setPixmap(DrawPicture(active[i], side, side, ratio));
    // The arrows answer any mouse button.
    arrows_[i]->setAnyButton(true);
    arrows_[i]->setAccessibleName(i == 0 ? "Move Up" : "Move Down");
    arrows_[i]->setAccessibleDescription(i == 0 ? "Moves the selected images one place up the queue"
                                                : "Moves the selected images one place down the queue");
    arrows_[i]->setToolTip(arrows_[i]->accessibleName());
    arrows_[i]->hide();
  }
  listPopup_ = new QMenu(this);
  listPopup_->setObjectName("listPopup");
  QAction* edit = listPopup_->addAction("Edit");
  edit->setObjectName("popupEdit");
  QFont bold = edit->font();
  bold.setBold(true);
  edit->setFont(bold);
  // Edit is the default action, shown in bold.
  listPopup_->setDefaultAction(edit);
  listPopup_->addAction("Select None")->setObjectName("popupSelectNone");
  listPopup_->addAction("Delete")->setObjectName("popupDelete");
  // The popup's actions go into actions_ under their object names, so wireCommands and applyAction
  // find them like menu actions.
  for (QAction* a : listPopup_->actions()) actions_[a->objectName().toStdString()] = a;
  queueFilePopup_ = new QMenu(this);
  queueFilePopup_->setObjectName("queueFilePopup");
  // A starting interval only; setTimer3 sets the one in use.
  timer3_.setInterval(1);
}

void ConfigWindow::wireCommands() {
  ListCommands& c = *listCommands_;
  // Maps action object names to list commands. A name with no action in actions_ is skipped, and
  // after each command the checkable actions are synced.
  const std::pair<const char*, std::function<void()>> table[] = {
      {"addImage", [&c] { c.AddImageCommand(); }},
      {"editImage", [&c] { c.editImage(); }},
      {"relinkImage", [&c] { c.relinkImage(); }},
      {"viewThumbnails", [&c] { c.viewThumbnails(); }},
      {"deleteImage", [&c] { c.deleteCommand(); }},
      {"fileNameOnly", [&c] { c.fileNameOnly(); }},
      {"fullPath", [&c] { c.fullPathAndFileName(); }},
      {"newQueue", [&c] { c.startNewQueue(); }},
      {"changeQueue", [&c] { c.changeQueue(); }},
      {"clearQueue", [&c] { c.clearQueueCommand(); }},
      {"saveQueueAs", [&c] { c.saveQueueAsCommand(); }},
      {"deleteQueue", [&c] { c.deleteQueueCommand(); }},
      {"tempFolder", [&c] { c.temporaryFolder(); }},
      {"followFolders", [this, &c] {
         // The list is refreshed from the queue file only when followFolders returns true.
         if (s_.commandDialogs->followFolders()) RefreshListAfterSync(c, queueCtx_.state, s_.env.queueFilePath);
       }},
      {"exit", [&c] { c.exit(); }},
      {"defaultResize", [&c] { c.defaultResizeOptions(); }},
      {"resizeSelected", [&c] { c.resizeSelectedCommand(); }},
      {"defaultSound", [&c] { c.defaultSound(); }},
      {"soundsSelected", [&c] { c.soundsForSelected(); }},
      {"sequential", [&c] { c.sequential(); }},
      {"random", [&c] { c.random(); }},
      {"startWithFirst", [&c] { c.toggleStartWithFirst(); }},
      {"defaultPosition", [&c] { c.setDefaultPosition(); }},
      {"positionSelected", [&c] { c.positionSelected(); }},
      {"tiled", [&c] { c.tilingChosen(true); }},
      {"singleImage", [&c] { c.tilingChosen(false); }},
      {"correctGamma", [&c] { c.correctScreenGamma(); }},
      {"helpTopics", [&c] { c.helpTopics(); }},
      {"about", [&c] { c.about(); }},
      {"popupEdit", [&c] { c.editImage(); }},
      {"popupSelectNone", [&c] { c.selectNone(); }},
      {"popupDelete", [&c] { c.deleteCommand(); }},
  };
  for (const auto& [name, run] : table) {
    QAction* a = action(name);
    if (!a) continue;
    // run is copied into the lambda because the table is local to this function.
    connect(a, &QAction::triggered, this, [this, run = run] {
      run();
      syncChecks();
    });
  }
  // The toolbar pictures act on a release inside the label.
  connect(addImage_, &ClickLabel::released, this, [&c] { c.AddImageCommand(); });
  connect(sequential_, &ClickLabel::released, this, [&c] { c.orderPictureReleased(); });
  connect(random_, &ClickLabel::released, this, [&c] { c.orderPictureReleased(); });
  connect(queueIcon_, &ClickLabel::released, this, [&c] { c.ShowQueueFileMenu(); });
  connect(queueLabel_, &ClickLabel::released, this, [&c] { c.ShowQueueFileMenu(); });
  for (int i = 0; i < 2; ++i) {
    // An arrow starts on press and stops on a release anywhere, so it still stops when the mouse
    // has left the arrow.
    connect(arrows_[i], &ClickLabel::pressed, this, [&c, i] { c.arrowPressed(i); });
    connect(arrows_[i], &ClickLabel::releasedAnywhere, this, [&c] { c.arrowReleased(); });
  }
  connect(&timer3_, &QTimer::timeout, this, [&c] { c.timer3Tick(); });
  // The list widget's callbacks hold c by reference, which stays valid while the window owns
  // listCommands_.
  queueList_->onRowClicked = [&c](int r) { c.rowClicked(r); };
  queueList_->onMouseReleased = [&c](bool right) { c.mouseReleased(right); };
  queueList_->onKeyPressed = [&c](int key) { c.keyPressedInList(ListKeyOf(key)); };
  queueList_->onKeyReleased = [&c] { c.keyReleasedInList(); };
}

void ConfigWindow::syncChecks() {
  for (const char* name : kCheckable) applyAction(name, listCommands_->action(name));
}

void ConfigWindow::buildToolbar(QWidget* client) {
  const qreal ratio = devicePixelRatioF();
  addImage_ = ToolbarPicture(client, "addImagePicture", layout::kAddImage, Picture::AddImage, ratio);
  sequential_ = ToolbarPicture(client, "sequentialPicture", layout::kOrder, Picture::Sequential, ratio);
  random_ = ToolbarPicture(client, "randomPicture", layout::kOrder, Picture::Random, ratio);
  random_->hide();
  helpPicture_ = ToolbarPicture(client, "helpPicture", layout::kHelp, Picture::Help, ratio);
  addImage_->setToolTip("Add Image File");
  sequential_->setToolTip("Sequential order");
  random_->setToolTip("Random order");
  helpPicture_->setToolTip("Help Topics");
  sequential_->setAccessibleDescription("The queue is shown in order; press for random order");
  random_->setAccessibleDescription("The queue is shown in random order; press for sequential order");
  connect(helpPicture_, &ClickLabel::released, this, &ConfigWindow::showHelpTopics);
}

void ConfigWindow::buildMenus() {
  std::map<std::string, QMenu*> menus;
  for (const MenuRow& row : kMenuRows) {
    // Menus are made on first mention, keyed by menu name and submenus by "menu/submenu". Rows of
    // one menu therefore share a single QMenu and keep table order.
    QMenu*& menu = menus[row.menu];
    if (!menu) menu = menuBar()->addMenu(row.menu);
    QMenu* target = menu;
    if (row.submenu) {
      QMenu*& sub = menus[std::string(row.menu) + "/" + row.submenu];
      if (!sub) sub = menu->addMenu(row.submenu);
      target = sub;
    }
    // A row with no caption adds a separator.
    if (!row.caption) {
      target->addSeparator();
      continue;
    }
    QAction* a = target->addAction(row.caption);
    a->setObjectName(row.name);
    // An empty shortcut string means the action has no shortcut.
    if (*row.shortcut) a->setShortcut(QKeySequence(row.shortcut));
    a->setCheckable(row.checkable);
    // Hidden rows start invisible, and only Enabled rows start enabled; the list commands change
    // this later through applyAction.
    a->setVisible(row.afterLoading != MenuState::Hidden);
    a->setEnabled(row.afterLoading == MenuState::Enabled);
    actions_[row.name] = a;
  }
  // operator[] stores nullptr when the table has no such submenu, and applyAction checks for null
  // before using it.
  listDetailsMenu_ = menus[std::string(kFileMenu) + "/List Details"];
}

QAction* ConfigWindow::action(const std::string& name) const {
  auto it = actions_.find(name);
  // Null for a name that is not in actions_.
  return it == actions_.end() ? nullptr : it->second;
}

void ConfigWindow::load() {
  s_.env.loading = true;
  initConfigControls();
  // Set again before loadPropertyPage, so the flag holds there whatever initConfigControls left it
  // as.
  s_.env.loading = true;
  core_.loadPropertyPage();
  s_.env.loading = false;
}

void ConfigWindow::initConfigControls() {
  // The settings and the queue.
  queue::SplitPath(s_.env.queueFilePath, s_.queue.pathParts);
  pointQueueFileList(s_.queue.pathParts.folder);
  settings::LoadGeneralSettings(settings::SettingsSource{s_.registry, s_.profilePath}, s_.env, s_.values);
  listCommands_->showListDetailsState();
  queue::OpenCurrentQueue(queueCtx_);
  queueCtx_.newEntry.tiled = isSet(s_.queue.header.defaultTiled);
  // The controls of the three settings pages.
  const PageControls controls = LoadSettingsControls(pagesCtx_);
  entryPage_->apply(controls);
  exitPage_->apply(controls);
  effectsPage_->apply(controls);
  QPalette panePalette = pane_->palette();
  // The pane's background takes the stored pane colour.
  panePalette.setColor(QPalette::Window, FromColorValue(controls.paneColor));
  pane_->setPalette(panePalette);
  layoutConfigWindow();
  // Drops are taken only from here on; closeCompanions turns them off again.
  setAcceptDrops(true);
  clearSelection();
  watchQueueFile();
}

void ConfigWindow::settingNotStored(int error) {
  queue::ReportFileError(s_.boxes, queue::FileErrorNumberFromErrno(error), platform::UserStorePath());
  // Raised while the controls are set, so that setting them stores nothing.
  const bool wasLoading = s_.env.loading;
  // The flag is saved and restored, not cleared, so a call made during loading leaves it set.
  s_.env.loading = true;
  // Both groups: "Stop Changing After" and "Animate Preview Windows" are
  // general settings, the rest of the pages the saver's.
  settings::LoadGeneralSettings(settings::SettingsSource{s_.registry, s_.profilePath}, s_.env, s_.values);
  const PageControls controls = LoadSettingsControls(pagesCtx_);
  entryPage_->apply(controls);
  exitPage_->apply(controls);
  effectsPage_->apply(controls);
  s_.env.loading = wasLoading;
}

void ConfigWindow::layoutConfigWindow() {
  const int menuHeight = menuBar()->sizeHint().height();
  // The window is fixed at the client size plus the menu bar's height.
  setFixedSize(layout::kClientWidth, layout::kClientHeight + menuHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Centred on the primary screen by the outer width, with its top from layout::WindowTop of the
    // screen's height.
    move(area.x() + (area.width() - layout::kOuterWidth) / 2, area.y() + layout::WindowTop(area.height()));
  }
  editCommand_ = EditCommandPath(s_.registry, s_.env.appName);
  // The editor counts as present only when a fileExists callback is given and it finds the command
  // path.
  editorThere_ = s_.fileExists && s_.fileExists(editCommand_);
  action("editImage")->setVisible(editorThere_);
}

void ConfigWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // The paint rules run once the window is on the screen; they are guarded,
  // so later shows and exposes do nothing.
  if (!paintQueued_) {
    // paintQueued_ keeps a second paint from being queued while one waits; it is cleared as the
    // queued paint runs.
    paintQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      paintQueued_ = false;
      core_.paint();
    });
  }
}

void ConfigWindow::closeEvent(QCloseEvent* e) {
  // When core_ refuses, the close is ignored and the window stays open. On acceptance core_ tears
  // down before closed is emitted.
  if (!core_.closeRequested()) {
    e->ignore();
    return;
  }
  core_.tearDown();
  e->accept();
  emit closed();
}

void ConfigWindow::showPage(Int16 page) {
  // Only the page whose index matches is visible. The tab strip and OK are raised again because
  // the pages overlap them.
  for (int i = 0; i < kPageCount; ++i) pages_[static_cast<size_t>(i)]->setVisible(i == page);
  tabStrip_->raise();
  ok_->raise();
}

void ConfigWindow::setNoteColor(QPalette::ColorRole role) {
  QPalette p = note_->palette();
  p.setColor(QPalette::WindowText, palette().color(role));
  note_->setPalette(p);
}

void ConfigWindow::showCompanionState(bool lockHolds) {
  // Each call resets the note to the normal text colour, which ends a flash from
  // flashCompanionNote.
  setNoteColor(QPalette::WindowText);
  note_->setVisible(lockHolds);
  propertiesFrame_->setVisible(!lockHolds);
  addImage_->setVisible(!lockHolds);
}

// The note stays in the highlighted text colour until showCompanionState runs again.
void ConfigWindow::flashCompanionNote() { setNoteColor(QPalette::HighlightedText); }

// The panel's buttons and captions run the queue list's commands, which
// tell the panel back what to show.
void ConfigWindow::wirePropertiesPanel() {
  ListCommands* list = listCommands_.get();
  connect(panel_, &PropertiesPanel::changeResizeClicked, this, [this, list](bool nothingSelected) {
    // With nothing selected the defaults are edited and the panel is not refreshed; otherwise the
    // selection is resized and the panel shown again.
    if (nothingSelected) {
      list->defaultResizeOptions();
      return;
    }
    list->ResizeSelected();
    refreshPropertiesPanel();
  });
  connect(panel_, &PropertiesPanel::changeSoundClicked, this, [this, list] {
    if (core_.state().selectionKind == kNothingSelected)
      list->defaultSound();
    else
      list->soundsForSelected();
  });
  connect(panel_, &PropertiesPanel::positionClicked, this, [this, list] {
    // Position is offered only for a single selected entry; with none or several, the click does
    // nothing.
    if (core_.state().selectionKind == kOneSelected) list->positionSelected();
  });
  connect(panel_, &PropertiesPanel::tilingClicked, this, [list](bool tiled) { list->tilingChosen(tiled); });
  connect(panel_, &PropertiesPanel::originClicked, this, [list](int index) { list->originCaptionClicked(index); });
}

void ConfigWindow::refreshPropertiesPanel() {
  switch (core_.state().selectionKind) {
    case kOneSelected: panel_->showEntry(listCommands_->clickedSlot()); break;
    case kSeveralSelected: panel_->showSeveral(); break;
    default: panel_->showNothingSelected(); break;
  }
}

DialogServices ConfigWindow::dialogServices() const {
  // A fresh DialogServices built from the same services on each call.
  return {s_.env, s_.values, s_.queue, s_.work, s_.registry, s_.boxes, s_.profilePath, s_.help, s_.sound};
}

void ConfigWindow::drawTabStrip(Int16 selected) { tabStrip_->draw(selected); }

void ConfigWindow::firstPaint() {
  backdrop_->drawMonitorAndEdges();
  // The pane's native window id goes to the preview before the window is shown; processEvents then
  // lets the window appear at once.
  if (s_.startPanePreview) s_.startPanePreview(static_cast<unsigned long>(pane_->winId()));
  show();
  QCoreApplication::processEvents();
}

void ConfigWindow::fillQueueList() { listCommands_->FillQueueList(); }

void ConfigWindow::clearSelection() { listCommands_->ClearSelection(); }

void ConfigWindow::startCloseTimer() { closeTimer_.start(); }

void ConfigWindow::closeCompanions() {
  if (s_.help && s_.help->existing()) s_.help->existing()->quit();
  // Drops are refused from here on.
  setAcceptDrops(false);
}

void ConfigWindow::showQueueLabel(const std::string& caption) { queueLabel_->setText(QString::fromStdString(caption)); }

void ConfigWindow::showGamma(bool on) { action("correctGamma")->setChecked(on); }

void ConfigWindow::setPointer(queue::Pointer p) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  if (p == queue::Pointer::Hourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (p == queue::Pointer::ArrowAndHourglass) QApplication::setOverrideCursor(Qt::BusyCursor);
}

void ConfigWindow::applyAction(const std::string& name, const ActionState& state) {
  QAction* a = action(name);
  if (!a) return;
  a->setEnabled(state.enabled);
  // The check mark shows only on checkable actions, whatever the state says.
  a->setChecked(a->isCheckable() && state.checked);
  // The edit entry is there only when the external editor is.
  a->setVisible(state.visible && (name != "editImage" || editorThere_));
  // The List Details submenu shows or hides together with the fileNameOnly action.
  if (name == "fileNameOnly" && listDetailsMenu_) listDetailsMenu_->menuAction()->setVisible(state.visible);
}

void ConfigWindow::showArrows(bool active) {
  for (int i = 0; i < 2; ++i) {
    arrows_[i]->setVisible(active);
    inactiveArrows_[i]->setVisible(!active);
  }
}

void ConfigWindow::showFilling(bool filling) {
  queueList_->setEnabled(!filling);
  queueIcon_->setEnabled(!filling);
  for (ClickLabel* a : arrows_) a->setEnabled(!filling);
}

void ConfigWindow::showOrderPicture(bool sequential) {
  sequential_->setVisible(sequential);
  random_->setVisible(!sequential);
}

void ConfigWindow::setTimer3(bool running, int intervalMs) {
  // The interval changes only when it differs, and a running timer is not restarted, so its
  // current count goes on.
  if (timer3_.interval() != intervalMs) timer3_.setInterval(intervalMs);
  if (running && !timer3_.isActive()) timer3_.start();
  if (!running) timer3_.stop();
}

void ConfigWindow::showListPopup() { listPopup_->popup(QCursor::pos()); }

void ConfigWindow::showQueueFilePopup(const std::vector<std::string>& names) {
  queueFilePopup_->clear();
  for (size_t k = 0; k < names.size(); ++k) {
    QAction* a = queueFilePopup_->addAction(QString::fromStdString(names[k]));
    // Each entry passes its index in names to SwitchQueue; clear() above removes the entries of
    // the last popup.
    connect(a, &QAction::triggered, this, [this, k] { listCommands_->SwitchQueue(static_cast<int>(k)); });
  }
  // The popup opens just right of the queue label's left edge, at the cursor's height.
  const QPoint at(queueLabel_->mapToGlobal(QPoint(5, 0)).x(), QCursor::pos().y());
  queueFilePopup_->popup(at);
}

void ConfigWindow::showImageProperties() { panel_->showEntry(listCommands_->clickedSlot()); }

void ConfigWindow::showOriginCaption(int index, const std::string& text) { panel_->setOriginCaption(index, text); }

void ConfigWindow::redraw() { update(); }

// True only while the images page is current and the window is visible.
bool ConfigWindow::imagesPageShown() const { return core_.state().propertyPage == kImagesPage && isVisible(); }

bool ConfigWindow::windowVisible() const { return isVisible(); }

void ConfigWindow::closeWindow() { close(); }

void ConfigWindow::processEvents() { QCoreApplication::processEvents(); }

void ConfigWindow::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // While the thumbnail browser is open this window stays hidden: brought
  // forward anyway (by the window manager, say), it hands over to the browser.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && core_.state().thumbnailsOpen && ownDialogs_ &&
      ownDialogs_->thumbnails()) {
    ownDialogs_->showThumbnails();
    hide();
  }
}

bool ConfigWindow::eventFilter(QObject* watched, QEvent* e) {
  // Both event types are handled: Qt sends ShortcutOverride before KeyPress, and claiming it keeps
  // a menu shortcut from taking the key.
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // Only widgets in this window; keys in dialogs and other windows pass on untouched.
  if (!w || w->window() != this) return false;
  const KeyPress k = KeyPressOf(static_cast<QKeyEvent*>(e));
  // Keys the list's key map does not handle go on as usual.
  if (!listCommands_->mapsKey(k)) return false;
  // A key of the map reaches the map and not the menu's shortcut, so its
  // command runs once.
  if (e->type() == QEvent::ShortcutOverride) {
    e->accept();
    return true;
  }
  listCommands_->keyMap(k);
  // A mapped key can change the checkable actions, just as a menu command does.
  syncChecks();
  return true;
}

void ConfigWindow::dragEnterEvent(QDragEnterEvent* e) {
  // A drag is accepted only when it carries at least one local file.
  if (!LocalFiles(e->mimeData()).empty()) e->acceptProposedAction();
}

void ConfigWindow::dragMoveEvent(QDragMoveEvent* e) {
  if (!LocalFiles(e->mimeData()).empty()) e->acceptProposedAction();
}

void ConfigWindow::dropEvent(QDropEvent* e) {
  const std::vector<std::string> files = LocalFiles(e->mimeData());
  if (files.empty()) return;
  e->acceptProposedAction();
  listCommands_->AddDroppedFiles(files);
}

void ConfigWindow::pointQueueFileList(const std::string& folder) {
  queueFolder_ = folder;
  // Another queue is current: its file is the one to watch.
  watchQueueFile();
}

void ConfigWindow::editSelectedImage() {
  EditAction a = EditSelectedImage(editCommand_, s_.queue, s_.env.queueFilePath, [this]() -> std::optional<int> {
    // The first selected row gives its tag; -1, meaning no selection, gives nullopt.
    const int r = listCommands_->FirstSelected(1);
    if (r == -1) return std::nullopt;
    return qtList_->row(r).tag;
  });
  // When EditSelectedImage returns a message, it is shown in a box and no editor starts.
  if (!a.message.empty()) {
    s_.boxes.message(a.message);
    return;
  }
  if (a.clearSelection) clearSelection();
  // The editor starts only when start is set and a startProgram callback was supplied.
  if (a.start && s_.startProgram) s_.startProgram(a.argv);
}

void ConfigWindow::showHelpTopics() {
  if (!s_.help) return;
  // showTopics gets true on the first call only, and helpShown is set afterwards.
  s_.help->viewer().showTopics(!core_.state().helpShown);
  core_.state().helpShown = true;
}

}  // namespace lumadex::config::ui
