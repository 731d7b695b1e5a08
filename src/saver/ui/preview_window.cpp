// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/ui/preview_window.h"

#include <QApplication>

#include <algorithm>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "saver/ui/colors.h"
#include "imaging/display_colors.h"
#include "imaging/preparation.h"
#include "platform/x11_windows.h"
#include "qvolib32/effect_table.h"
#include "queue/lifecycle.h"
#include "settings/queue_name.h"
#include "saver/sequencer.h"

namespace lumadex::saver {
PreviewWindow::PreviewWindow(SessionState state, const platform::Registry& registry,
                             platform::Dialogs& boxes, std::string profilePath)
    : state_(state), registry_(registry), boxes_(boxes), profilePath_(std::move(profilePath)), random_(seededRandom()) {
  setWindowTitle("LUMADEX WINDOW");
  setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&cycleTimer_, &QTimer::timeout, this, &PreviewWindow::cycle);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &PreviewWindow::frameStep);
}

// The host is there and has not destroyed our window inside it.
bool PreviewWindow::hostExists() const {
  return platform::X11WindowExists(static_cast<std::uint32_t>(state_.env.hostWindow)) &&
         platform::X11WindowExists(static_cast<unsigned long>(winId()));
}

void PreviewWindow::end() {
  ended_ = true;
  cycleTimer_.stop();
  frameTimer_.stop();
  work_.stopRequested = true;
  work_.preparationAborted = true;
  // exit(), not quit(): quit() first asks every window to close, and a window
  // whose host is gone cannot answer.
  QCoreApplication::exit(0);
}

bool PreviewWindow::start() {
  Environment& env = state_.env;
  platform::WindowSize host = platform::X11WindowSize(static_cast<std::uint32_t>(env.hostWindow));
  if (host.width <= 0) return false;
  settings::SettingsSource src{registry_, profilePath_};
  settings::LoadSaverSettings(src, env, state_.settings);
  state_.settings.useCommonPalette = kTrue16;  // always in the previews
  state_.settings.paintTarget = 2;
  // A current-wallpaper start with no wallpaper set starts as "None" does.
  if (state_.settings.enterImage == 1 && settings::ReadCurrentWallpaper(registry_) == "(None)")
    state_.settings.enterImage = 0;
  target_ = QImage(host.width, host.height, QImage::Format_RGB32);
  // The opening backdrop: a shrunken picture of the desktop, or the background.
  target_.fill(ColorOfValue(state_.settings.backgroundColor));
  if (state_.settings.effectCount != 0 && state_.settings.enterImage != 0) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QPixmap desktop = screen->grabWindow(0);
      if (!desktop.isNull()) {
        QPainter p(&target_);
        p.drawPixmap(target_.rect(), desktop);
      }
    }
  }
  // Into the host window, at its whole client size. The host's size is in
  // the display's pixels and the picture is drawn in them; the window's own
  // geometry is in the toolkit's logical pixels, which differ on a
  // high-density screen (a scale factor of 2, or Xft.dpi 192).
  winId();
  QWindow* parent = QWindow::fromWinId(static_cast<WId>(static_cast<std::uint32_t>(env.hostWindow)));
  if (!parent) return false;
  windowHandle()->setParent(parent);
  // The pane takes no input: keys and clicks over it belong to the window
  // around it (the configuration window, whose keys must work wherever the
  // mouse pointer rests), never to this process.
  windowHandle()->setFlag(Qt::WindowTransparentForInput, true);
  ratio_ = std::max<qreal>(windowHandle()->devicePixelRatio(), 1.0);
  target_.setDevicePixelRatio(ratio_);
  setGeometry(QRectF(0, 0, host.width / ratio_, host.height / ratio_).toAlignedRect());
  show();
  // The preview ends as soon as its host window goes, or its own window in
  // the host, not at its next cycle (nor after a slow first picture).
  hostWatch_ = std::make_unique<platform::HostWatch>(std::vector<std::uint32_t>{
      static_cast<std::uint32_t>(env.hostWindow), static_cast<std::uint32_t>(winId())});
  connect(hostWatch_.get(), &platform::HostWatch::gone, this, &PreviewWindow::end);
  // The first picture, from its thumbnail.
  if (state_.queue.header.count > 0) {
    if (state_.settings.enterImage == 2 && chooseNextImage() == -1) paintImage();
    if (state_.settings.enterImage == 1 && loadWallpaper()) paintImage();
  }
  cycleTimer_.start(kCycleMs);
  return !ended_;
}

bool PreviewWindow::loadWallpaper() {
  Environment& env = state_.env;
  queue::QueueState& q = state_.queue;
  imaging::PrepareContext ctx{env, q, work_, state_.settings, working_, scratch_, {}, {},
                              target_.width(), target_.height(), {}};
  imaging::LoadOutcome o =
      imaging::LoadImageFile(ctx, working_, settings::ReadCurrentWallpaper(registry_), imaging::kFormatBmp);
  if (!o.loaded || working_.contents() != 1) {
    working_.clear();
    return false;
  }
  // Shrunk as the screen is shrunk into the preview.
  if (env.screenWidthPx > 0 && env.screenHeightPx > 0) {
    int w = static_cast<int>(static_cast<long long>(working_.xresolution()) * target_.width() / env.screenWidthPx);
    int h = static_cast<int>(static_cast<long long>(working_.yresolution()) * target_.height() / env.screenHeightPx);
    imaging::ResizeBuffer(working_, scratch_, std::max(w, 1), std::max(h, 1), false);
  }
  if (imaging::NeedsDisplayReduction(env.screenColorDepth, working_.colorDepth())) {
    imaging::DisplayReduction r = imaging::ReduceToDisplayColors(working_.picture(), env.screenColorDepth);
    working_.picture() = std::move(r.picture);
  }
  // Placed as the desktop places it, without a sound.
  q.entry.originX = settings::ReadWallpaperOriginX(registry_);
  q.entry.originY = settings::ReadWallpaperOriginY(registry_);
  q.entry.tiled = settings::ReadTileWallpaper(registry_);
  q.entry.soundChoice = 1;
  return working_.contents() == 1;
}

Int16 PreviewWindow::chooseNextImage() {
  Environment& env = state_.env;
  imaging::PrepareContext ctx{env, state_.queue, work_, state_.settings, working_, scratch_,
                              [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }, {},
                              target_.width(), target_.height(), {}};
  SequencerContext seq{env, state_.queue, work_, choosing_, random_,
                       [&ctx](int slot) -> Int16 { return imaging::PrepareNextImage(ctx, slot) ? -1 : 0; }};
  return ChooseNextImage(seq);
}

void PreviewWindow::cycle() {
  if (!hostExists()) {
    end();
    return;
  }
  if (choosing_ || painting_) return;
  Environment& env = state_.env;
  // The pane rests while nobody can see it: its window is hidden with the
  // configuration window (while a picture is being positioned or the
  // thumbnails are browsed, or when the window is minimised), and a
  // preparation then would only compete with the window's own file work.
  if (env.runMode == RunMode::PanePreview && !platform::X11WindowViewable(static_cast<unsigned long>(winId())))
    return;
  cycleTimer_.setInterval(kBusyCycleMs);
  if (env.runMode == RunMode::PanePreview) {
    // The pane follows the configuration window: queue and settings are
    // read again every cycle.
    settings::ResolveQueueName(registry_, env, false);
    settings::SettingsSource src{registry_, profilePath_};
    settings::LoadGeneralSettings(src, env, state_.settings);
    if (!isSet(state_.settings.animatePreview)) {
      cycleTimer_.setInterval(kCycleMs);
      return;
    }
    queue::QueueContext qctx{env, state_.queue, boxes_, nullptr, {}, nullptr, {}, {}};
    queue::OpenCurrentQueue(qctx);
    settings::LoadSaverSettings(src, env, state_.settings);
    state_.settings.useCommonPalette = kTrue16;
    state_.settings.paintTarget = 2;
  }
  if (isSet(state_.settings.animatePreview) && state_.settings.timerOff != 1) {
    Int16 r = chooseNextImage();
    if (!hostExists()) {
      end();
      return;
    }
    if (r == -1) paintImage();
  }
  cycleTimer_.setInterval(kCycleMs);
}

void PreviewWindow::paintImage() {
  if (painting_ || working_.contents() != 1) {
    working_.clear();
    return;
  }
  painting_ = true;
  queue::QueueState& q = state_.queue;
  plan_ = PlanPaint(working_.picture(), q.entry, q.header, state_.settings, narrow16(target_.width()),
                    narrow16(target_.height()), random_, seed_++, state_.env.screenColorDepth);
  qvo::TargetSurface surface{reinterpret_cast<qvo::Pixel*>(target_.bits()), target_.width(), target_.height(),
                             static_cast<int>(target_.bytesPerLine() / 4)};
  qvo::SourcePicture picture{reinterpret_cast<const qvo::Pixel*>(plan_.picture.pixels.data()), plan_.picture.width,
                             plan_.picture.height, plan_.picture.width};
  transition_ = qvo::startEffect(plan_.effect, surface, picture, plan_.args);
  frameTimer_.start(0);
}

void PreviewWindow::frameStep() {
  qvo::StepResult r = transition_.step();
  for (const qvo::Rect& d : r.parts)
    update(QRectF(d.x / ratio_, d.y / ratio_, d.w / ratio_, d.h / ratio_).toAlignedRect());
  if (r.done) {
    frameTimer_.stop();
    transition_ = qvo::Transition();
    working_.clear();
    painting_ = false;
    update();
    return;
  }
  frameTimer_.setInterval(std::max(1, r.delayMicros / 1000));
}

void PreviewWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, target_);
}

}  // namespace lumadex::saver
