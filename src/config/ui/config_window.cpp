// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/config_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "config/edit_command.h"
#include "config/layout.h"
#include "config/menu_table.h"
#include "config/ui/icons.h"
#include "config/ui/resize_dialogs.h"
#include "platform/help_viewer.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"

namespace lumadex::config::ui {

namespace {

int WholeRatio(const QWidget* w) { return static_cast<int>(std::ceil(w->devicePixelRatioF())); }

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

QColor FromColorValue(Int32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Entries whose commands are wired in this window; the others belong to the
// queue list's commands and stay disabled until those are built.
bool Wired(const std::string& name) { return name == "exit" || name == "helpTopics" || name == "editImage"; }

}  // namespace

Backdrop::Backdrop(QWidget* parent) : QWidget(parent) {
  setObjectName("backdrop");
  setFixedSize(layout::kClientWidth, layout::kClientHeight);
  image_ = std::make_unique<KeptImage>(layout::kClientWidth, layout::kClientHeight, WholeRatio(this),
                                       palette().color(QPalette::Button));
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
      queueCtx_{s_.env, s_.queue, s_.boxes, nullptr, {}, this, {}} {
  queueCtx_.writeQueueName = [this](const std::string& path) {
    settings::WriteOwnSetting(s_.registry, s_.env, "QueueName", path);
  };
  setWindowTitle(QString::fromStdString(s_.env.programTitle));
  setWindowIcon(WindowIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setObjectName("Config");

  backdrop_ = new Backdrop(this);
  setCentralWidget(backdrop_);
  QWidget* client = backdrop_;
  const qreal ratio = devicePixelRatioF();
  buildToolbar(client);

  pane_ = Place(new QWidget(client), "pane", layout::kPane);
  pane_->setAttribute(Qt::WA_NativeWindow);
  pane_->setAttribute(Qt::WA_DontCreateNativeAncestors);
  pane_->setAutoFillBackground(true);
  stillPicture_ = Place(new QLabel(client), "stillPicture", layout::kPane);
  stillPicture_->hide();

  // The image properties panel fills this frame; the note takes its place
  // while the companion lock holds.
  propertiesFrame_ = Place(new QFrame(client), "propertiesFrame", layout::kPropertiesFrame);
  propertiesFrame_->setFrameShape(QFrame::StyledPanel);
  const layout::Box pane = layout::kPane;
  panel_ = new PropertiesPanel(propertiesFrame_, client, QRect(pane.x, pane.y, pane.w, pane.h), dialogServices());
  connect(panel_, &PropertiesPanel::changeResizeClicked, this, [this](bool nothingSelected) {
    // With entries selected the per-image dialog belongs to the queue
    // list's resize command.
    if (!nothingSelected || core_.companionRefuses()) return;
    RunDefaultResizeDialog(this, dialogServices());
    refreshPropertiesPanel();
  });
  chooser_ = std::make_unique<DialogQueueFileChooser>(this, dialogServices());
  queueCtx_.chooser = chooser_.get();
  note_ = Place(new QLabel(QString::fromUtf8(kCompanionNoteText), client), "companionNote", layout::kCompanionNote);
  note_->setWordWrap(true);
  note_->hide();

  auto* images = new QFrame(client);
  SetUpPageFrame(images, "imagesPage");
  entryPage_ = new EntryPage(client, handlers_);
  exitPage_ = new ExitPage(client, handlers_);
  effectsPage_ = new EffectsPage(client, handlers_);
  pages_ = {images, entryPage_, exitPage_, effectsPage_};

  tabStrip_ = new TabStrip(client);
  tabStrip_->move(layout::kTabStrip.x, layout::kTabStrip.y);
  tabStrip_->raise();
  connect(tabStrip_, &TabStrip::tabClicked, this, [this](int i) { core_.tabClicked(static_cast<Int16>(i)); });

  queueIcon_ = Place(new QLabel(client), "queueIcon", layout::kQueueIcon);
  queueIcon_->setPixmap(DrawPicture(Picture::Queue, layout::kQueueIcon.w, layout::kQueueIcon.w, ratio));
  queueIcon_->setAlignment(Qt::AlignCenter);
  queueLabel_ = Place(new QLabel(client), "queueLabel", layout::kQueueLabel);

  ok_ = Place(new QPushButton("OK", client), "okButton", layout::kOkButton);
  ok_->setDefault(true);
  ok_->raise();
  connect(ok_, &QPushButton::clicked, this, &QWidget::close);

  buildMenus();

  companionTimer_.setInterval(1000);
  connect(&companionTimer_, &QTimer::timeout, this, [this] { core_.companionTick(); });
  companionTimer_.start();
  closeTimer_.setSingleShot(true);
  closeTimer_.setInterval(kCloseRetryMs);
  connect(&closeTimer_, &QTimer::timeout, this, &QWidget::close);
}

ConfigWindow::~ConfigWindow() = default;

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
  // Adding images and switching the order are queue-list commands; their
  // pictures stay inactive until those commands are built.
  addImage_->setEnabled(false);
  sequential_->setEnabled(false);
  random_->setEnabled(false);
  connect(helpPicture_, &ClickLabel::released, this, &ConfigWindow::showHelpTopics);
}

void ConfigWindow::buildMenus() {
  std::map<std::string, QMenu*> menus;
  for (const MenuRow& row : kMenuRows) {
    QMenu*& menu = menus[row.menu];
    if (!menu) menu = menuBar()->addMenu(row.menu);
    QMenu* target = menu;
    if (row.submenu) {
      QMenu*& sub = menus[std::string(row.menu) + "/" + row.submenu];
      if (!sub) sub = menu->addMenu(row.submenu);
      target = sub;
    }
    if (!row.caption) {
      target->addSeparator();
      continue;
    }
    QAction* a = target->addAction(row.caption);
    a->setObjectName(row.name);
    if (*row.shortcut) a->setShortcut(QKeySequence(row.shortcut));
    a->setCheckable(row.checkable);
    a->setVisible(row.afterLoading != MenuState::Hidden);
    a->setEnabled(row.afterLoading == MenuState::Enabled && Wired(row.name));
    actions_[row.name] = a;
  }
  connect(action("exit"), &QAction::triggered, this, &QWidget::close);
  connect(action("helpTopics"), &QAction::triggered, this, &ConfigWindow::showHelpTopics);
  connect(action("editImage"), &QAction::triggered, this, &ConfigWindow::editSelectedImage);
}

QAction* ConfigWindow::action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void ConfigWindow::load() {
  s_.env.loading = true;
  initConfigControls();
  s_.env.loading = true;
  core_.loadPropertyPage();
  s_.env.loading = false;
}

void ConfigWindow::initConfigControls() {
  // The settings and the queue.
  queue::SplitPath(s_.env.queueFilePath, s_.queue.pathParts);
  pointQueueFileList(s_.queue.pathParts.folder);
  settings::LoadGeneralSettings(settings::SettingsSource{s_.registry, s_.profilePath}, s_.env, s_.values);
  action(isSet(s_.values.truncateFileName) ? "fileNameOnly" : "fullPath")->setChecked(true);
  queue::OpenCurrentQueue(queueCtx_);
  // The controls of the three settings pages.
  const PageControls controls = LoadSettingsControls(pagesCtx_);
  entryPage_->apply(controls);
  exitPage_->apply(controls);
  effectsPage_->apply(controls);
  QPalette panePalette = pane_->palette();
  panePalette.setColor(QPalette::Window, FromColorValue(controls.paneColor));
  pane_->setPalette(panePalette);
  layoutConfigWindow();
  clearSelection();
}

void ConfigWindow::layoutConfigWindow() {
  const int menuHeight = menuBar()->sizeHint().height();
  setFixedSize(layout::kClientWidth, layout::kClientHeight + menuHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - layout::kOuterWidth) / 2, area.y() + layout::WindowTop(area.height()));
  }
  editCommand_ = EditCommandPath(s_.registry, s_.env.appName);
  const bool editorThere = s_.fileExists && s_.fileExists(editCommand_);
  action("editImage")->setVisible(editorThere);
}

void ConfigWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // The paint rules run once the window is on the screen; they are guarded,
  // so later shows and exposes do nothing.
  if (!paintQueued_) {
    paintQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      paintQueued_ = false;
      core_.paint();
    });
  }
}

void ConfigWindow::closeEvent(QCloseEvent* e) {
  if (!core_.closeRequested()) {
    e->ignore();
    return;
  }
  core_.tearDown();
  e->accept();
  emit closed();
}

void ConfigWindow::showPage(Int16 page) {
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
  setNoteColor(QPalette::WindowText);
  note_->setVisible(lockHolds);
  propertiesFrame_->setVisible(!lockHolds);
  addImage_->setVisible(!lockHolds);
}

void ConfigWindow::flashCompanionNote() { setNoteColor(QPalette::HighlightedText); }

void ConfigWindow::refreshPropertiesPanel() {
  // Until the queue list exists nothing can be selected: the panel shows
  // the queue's defaults.
  if (core_.state().selectionKind == kNothingSelected) panel_->showNothingSelected();
}

DialogServices ConfigWindow::dialogServices() const {
  return {s_.env, s_.values, s_.queue, s_.work, s_.registry, s_.boxes, s_.profilePath, s_.help, s_.sound};
}

void ConfigWindow::drawTabStrip(Int16 selected) { tabStrip_->draw(selected); }

void ConfigWindow::firstPaint() {
  DrawMonitor(backdrop_->image(), layout::kMonitorX, layout::kMonitorY);
  drawToolbarEdges();
  backdrop_->update();
  if (s_.startPanePreview) s_.startPanePreview(static_cast<unsigned long>(pane_->winId()));
  show();
  QCoreApplication::processEvents();
}

void ConfigWindow::drawToolbarEdges() {
  KeptImage& img = backdrop_->image();
  const QPalette pal = palette();
  const int x1 = layout::kToolbarEdgeX;
  Line(img, 0, 28, x1, 28, ToRgb(pal.color(QPalette::Dark)));
  Line(img, 0, 29, x1, 29, ToRgb(pal.color(QPalette::Shadow)));
  Line(img, x1, 0, x1, 29, ToRgb(pal.color(QPalette::Shadow)));
  Line(img, 0, 0, img.width(), 0, ToRgb(pal.color(QPalette::Light)));
}

void ConfigWindow::fillQueueList() {
  // The list itself is not built yet: nothing is listed and ListFilled
  // stays lowered, so the list is filled the first time it exists.
}

void ConfigWindow::clearSelection() {
  s_.env.loading = true;
  for (const char* name : {"positionSelected", "deleteImage", "relinkImage", "resizeSelected", "soundsSelected",
                           "editImage"})
    action(name)->setEnabled(false);
  core_.state().selectionKind = kNothingSelected;
  refreshPropertiesPanel();
  s_.env.loading = false;
}

void ConfigWindow::startCloseTimer() { closeTimer_.start(); }

void ConfigWindow::closeCompanions() {
  if (s_.help && s_.help->existing()) s_.help->existing()->quit();
  setAcceptDrops(false);
}

void ConfigWindow::showQueueLabel(const std::string& caption) { queueLabel_->setText(QString::fromStdString(caption)); }

void ConfigWindow::showOrder(bool sequential, bool startWithFirst) {
  action("sequential")->setChecked(sequential);
  action("random")->setChecked(!sequential);
  action("startWithFirst")->setChecked(sequential && startWithFirst);
  sequential_->setVisible(sequential);
  random_->setVisible(!sequential);
}

void ConfigWindow::showGamma(bool on) { action("correctGamma")->setChecked(on); }

void ConfigWindow::pointQueueFileList(const std::string& folder) { queueFolder_ = folder; }

void ConfigWindow::editSelectedImage() {
  // Until the queue list exists nothing can be selected, so the editor is
  // started on its own.
  EditAction a = EditSelectedImage(editCommand_, s_.queue, s_.env.queueFilePath, [] { return std::nullopt; });
  if (!a.message.empty()) {
    s_.boxes.message(a.message);
    return;
  }
  if (a.clearSelection) clearSelection();
  if (a.start && s_.startProgram) s_.startProgram(a.argv);
}

void ConfigWindow::showHelpTopics() {
  if (!s_.help) return;
  s_.help->viewer().showTopics(!core_.state().helpShown);
  core_.state().helpShown = true;
}

}  // namespace lumadex::config::ui
