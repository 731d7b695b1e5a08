// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/ui/saver_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "common/start_marks.h"
#include "common/text.h"
#include "saver/ui/colors.h"
#include "imaging/display_colors.h"
#include "imaging/preparation.h"
#include "platform/memory_return.h"
#include "platform/password.h"
#include "platform/password_dialogs.h"
#include "platform/x11_windows.h"
#include "qvolib32/effect_table.h"
#include "queue/paths.h"
#include "saver/monitor_round.h"
#include "saver/sequencer.h"

namespace lumadex::saver {
namespace {


constexpr int kCloseRetryMs = 250;
constexpr int kMaxCloseTries = 25;
constexpr int kStopChangingMs = 60000;

// Waits until the X server has done every request sent so far (the window
// is off the screen, the grabs are gone).
void syncWithDisplay() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

SaverWindow::SaverWindow(SaverServices services) : svc_(std::move(services)), random_(seededRandom()) {
  setWindowTitle(kSaverWindowCaption);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  std::random_device entropy;
  seed_ = entropy();
  changeTimer_.setSingleShot(false);
  connect(&changeTimer_, &QTimer::timeout, this, &SaverWindow::changeTick);
  closeRetry_.setSingleShot(true);
  closeRetry_.setInterval(kCloseRetryMs);
  connect(&closeRetry_, &QTimer::timeout, this, [this] {
    if (work_.saverWindowLoaded) close();
  });
  stopChanging_.setInterval(kStopChangingMs);
  connect(&stopChanging_, &QTimer::timeout, this, &SaverWindow::stopChangingTick);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &SaverWindow::frameStep);
}

SaverWindow::~SaverWindow() = default;

QRect SaverWindow::primaryArea() const {
  return monitors_.empty() ? rect() : monitors_.front()->area;
}

void SaverWindow::hideCursor() { setCursor(Qt::BlankCursor); }
void SaverWindow::showCursor() { setCursor(Qt::ArrowCursor); }

void SaverWindow::grabInput() {
  if (guard_ || module_) return;  // the guard or the host holds the grabs
  grabKeyboard();
  grabMouse();
}

void SaverWindow::releaseInput() {
  if (guard_ || module_) return;
  releaseMouse();
  releaseKeyboard();
}

void SaverWindow::start() {
  // Load.
  work_.saverWindowLoaded = true;
  hideCursor();
  moves_.startAt(QCursor::pos().x(), QCursor::pos().y());
  if (isSet(svc_.state.settings.useGreenTime)) stopChanging_.start();
  arrange();
  StartMark("backdrop");
  showFirstImage();
}

void SaverWindow::arrange() {
  Environment& env = svc_.state.env;
  settings::SettingsSource src{svc_.registry, svc_.profilePath};
  settings::LoadSaverSettings(src, env, svc_.state.settings);
  layoutMonitors();
  watchScreens();
  // The change timer: above 32 seconds it ticks every SCTime x 10 ms and a
  // change takes 100 ticks.
  Int16 seconds = svc_.state.settings.changeSeconds;
  longInterval_ = seconds > 32;
  changeTimer_.setInterval(longInterval_ ? seconds * 10 : seconds * 1000);
  // Benchmarks of many changes set a shorter interval, in milliseconds.
  if (const char* ms = std::getenv("LUMADEX32_CHANGE_MS"); ms && std::atoi(ms) > 0) {
    longInterval_ = false;
    changeTimer_.setInterval(std::atoi(ms));
  }
}

void SaverWindow::layoutMonitors() {
  const Environment& env = svc_.state.env;
  std::vector<std::unique_ptr<Monitor>> old = std::move(monitors_);
  monitors_.clear();
  // A monitor that is still there keeps what it shows; a new one starts
  // from the backdrop (the background colour once the session runs) and
  // gets a picture at the next change.
  auto add = [&](QRect area, QScreen* screen, bool backdrop) {
    for (auto& m : old) {
      if (m && m->area == area) {
        monitors_.push_back(std::move(m));
        return;
      }
    }
    auto m = std::make_unique<Monitor>();
    m->area = area;
    m->ratio = screen ? screen->devicePixelRatio() : 1.0;
    m->pixels = (QSizeF(area.size()) * m->ratio).toSize();
    m->target = QImage(m->pixels, QImage::Format_RGB32);
    m->target.setDevicePixelRatio(m->ratio);
    m->target.fill(ColorOfValue(svc_.state.settings.backgroundColor));
    if (backdrop) paintBackdrop(*m, screen);
    monitors_.push_back(std::move(m));
  };
  const bool first = old.empty();
  if (module_) {
    // The host's window is the whole screen of this copy.
    add(QRect(QPoint(0, 0), size()), nullptr, first);
    return;
  }
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  QRect all;
  for (QScreen* sc : screens) all = all.united(sc->geometry());
  if (all.isEmpty()) all = primary ? primary->geometry() : QRect(0, 0, env.screenWidthPx, env.screenHeightPx);
  // The guard's cover window lies on the root window's origin; this window
  // covers the whole desktop itself.
  QPoint origin = all.topLeft();
  if (guard_) {
    origin = QPoint(0, 0);
    setGeometry(QRect(QPoint(0, 0), QSize(all.right() + 1, all.bottom() + 1)));
  } else {
    setGeometry(all);
  }
  std::vector<QScreen*> order;
  if (primary) order.push_back(primary);
  if (isSet(svc_.state.settings.picturesOnEveryMonitor)) {
    std::vector<QScreen*> others;
    for (QScreen* sc : screens)
      if (sc != primary) others.push_back(sc);
    // The others left to right, then top to bottom.
    std::sort(others.begin(), others.end(), [](QScreen* a, QScreen* b) {
      QPoint pa = a->geometry().topLeft(), pb = b->geometry().topLeft();
      return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    order.insert(order.end(), others.begin(), others.end());
  }
  if (order.empty()) {
    add(QRect(QPoint(0, 0), QSize(env.screenWidthPx, env.screenHeightPx)), nullptr, first);
    return;
  }
  for (QScreen* sc : order) add(sc->geometry().translated(-origin), sc, first);
}

void SaverWindow::watchScreens() {
  if (module_) return;
  // Monitors that come, go or change size while the saver runs: the window
  // covers the new layout, and a new monitor gets pictures at the next change.
  auto follow = [this](QScreen* sc) {
    connect(sc, &QScreen::geometryChanged, this, &SaverWindow::monitorsChanged, Qt::UniqueConnection);
  };
  for (QScreen* sc : QGuiApplication::screens()) follow(sc);
  connect(qApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen* sc) {
    follow(sc);
    monitorsChanged();
  });
  // A screen being removed is still listed while the signal runs.
  connect(qApp, &QGuiApplication::screenRemoved, this,
          [this] { QTimer::singleShot(0, this, &SaverWindow::monitorsChanged); });
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, &SaverWindow::monitorsChanged, Qt::UniqueConnection);
}

void SaverWindow::monitorsChanged() {
  if (unloaded_ || !work_.saverWindowLoaded) return;
  if (painting_ || changeUnderway_ || choosing_) {
    // Pictures are being prepared or painted for the old layout.
    relayoutPending_ = true;
    return;
  }
  relayoutPending_ = false;
  clearPrepared();
  layoutMonitors();
  update();
}

void SaverWindow::paintBackdrop(Monitor& m, QScreen* screen) {
  settings::SettingsValues& s = svc_.state.settings;
  if (s.enterImage == 1 && settings::ReadCurrentWallpaper(svc_.registry) == "(None)") s.enterImage = 0;
  if (s.effectCount != 0 && s.enterImage != 0 && screen) {
    // The first transition starts from a picture of the desktop as it was.
    QPixmap desktop = screen->grabWindow(0);
    if (!desktop.isNull()) {
      QPainter painter(&m.target);
      painter.drawPixmap(QRect(QPoint(0, 0), m.area.size()), desktop);
      return;
    }
  }
  m.target.fill(ColorOfValue(s.backgroundColor));
}

void SaverWindow::showFirstImage() {
  settings::SettingsValues& s = svc_.state.settings;
  queue::QueueState& q = svc_.state.queue;
  if (q.header.count <= 0) {
    if (module_) {
      // A module shows no boxes: the host's window keeps the backdrop.
      show();
      update();
      return;
    }
    if (guard_) {
      // A locked session stays locked whatever became of its queue: the
      // screen shows the background and says why there are no pictures,
      // and only the password ends it.
      if (notice_.isEmpty()) notice_ = QString::fromUtf8(kEmptyQueueMessage);
      show();
      update();
      return;
    }
    showCursor();
    svc_.boxes.message(kEmptyQueueMessage);
    close();
    return;
  }
  Monitor& primary = *monitors_.front();
  if (s.enterImage == 1) {
    // The current wallpaper goes on the primary monitor.
    std::string wall = settings::ReadCurrentWallpaper(svc_.registry);
    if (wall != "(None)") {
      imaging::PrepareContext ctx{svc_.state.env, q, work_, s, primary.working, scratch_,
                                  [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); },
                                  [this] { close(); }, 0, 0, {}};
      imaging::LoadOutcome o = imaging::LoadImageFile(ctx, primary.working, wall, imaging::kFormatBmp);
      if (o.loaded && imaging::NeedsDisplayReduction(svc_.state.env.screenColorDepth, primary.working.colorDepth())) {
        imaging::DisplayReduction r =
            imaging::ReduceToDisplayColors(primary.working.picture(), svc_.state.env.screenColorDepth);
        primary.working.picture() = std::move(r.picture);
      }
      if (work_.stopRequested || !o.loaded) {
        // Nothing to show; the window still shows, so input can end it, and
        // the change timer runs, so the queue's pictures follow.
        svc_.state.env.loading = false;
        clearPrepared();
        show();
        grabInput();
        startChangeTimer();
        return;
      }
    } else {
      s.enterImage = 0;
    }
    q.entry.originX = settings::ReadWallpaperOriginX(svc_.registry);
    q.entry.originY = settings::ReadWallpaperOriginY(svc_.registry);
    q.entry.tiled = settings::ReadTileWallpaper(svc_.registry);
    q.entry.soundChoice = 1;
    primary.entry = q.entry;
    primary.slot = 0;
  } else if (s.enterImage == 2) {
    // The window shows its backdrop and takes the input before the first
    // preparation, which may take seconds for a large picture: a key then
    // ends the session instead of reaching the program behind.
    show();
    raise();
    activateWindow();
    grabInput();
    update();
    Int16 r = prepareRound(Step::Timer);
    if (work_.stopRequested || r == 0) {
      // The first entry could not be shown (it did not decode, or input
      // broke it off): the next change moves on from it.
      show();
      grabInput();
      update();
      startChangeTimer();
      return;
    }
  }
  StartMark("prepared");
  show();
  raise();
  activateWindow();
  grabInput();
  update();
  paintImage();
  work_.repaintHeld = false;
}

bool SaverWindow::prepareFor(Monitor& m, int slot) {
  imaging::PrepareContext ctx{svc_.state.env, svc_.state.queue, work_, svc_.state.settings, m.working, scratch_,
                              [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); },
                              [this] { close(); },
                              m.pixels.width(), m.pixels.height(), {}};
  // Each monitor's picture is fitted to that monitor's own size.
  ctx.fitWidth = narrow16(m.pixels.width());
  ctx.fitHeight = narrow16(m.pixels.height());
  if (!imaging::PrepareNextImage(ctx, slot)) return false;
  m.entry = svc_.state.queue.entry;
  m.slot = slot;
  return true;
}

Int16 SaverWindow::prepareRound(Step step) {
  SequencerContext seq{svc_.state.env, svc_.state.queue, work_, choosing_, random_, {}};
  // The monitors that take their next picture from the queue; with the
  // slideshow keys a monitor may go back, or forward again, in its history.
  std::vector<Monitor*> fresh;
  bool any = false;
  for (auto& owned : monitors_) {
    Monitor* m = owned.get();
    std::optional<int> again;
    if (step == Step::Previous) again = m->history.back();
    if (step == Step::Next) again = m->history.forward();
    if (!again) {
      if (step != Step::Previous) fresh.push_back(m);
      continue;
    }
    seq.prepare = [this, m](int slot) -> Int16 { return prepareFor(*m, slot) ? -1 : 0; };
    if (PrepareShownAgain(seq, *again) == -1) {
      any = true;
    } else {
      m->history.undo(step == Step::Previous ? -1 : +1);
    }
    if (work_.stopRequested || unloaded_) return any ? -1 : 0;
  }
  if (!fresh.empty()) {
    std::vector<MonitorPick> picks = ChooseForMonitors(
        seq, static_cast<int>(fresh.size()),
        [this, &fresh](int i, int slot) { return prepareFor(*fresh[static_cast<size_t>(i)], slot); });
    for (size_t i = 0; i < picks.size() && i < fresh.size(); ++i) {
      if (picks[i].place == 0) continue;
      fresh[i]->history.shown(picks[i].slot);
      any = true;
    }
  }
  return any ? -1 : 0;
}

bool SaverWindow::anyPrepared() const {
  return std::any_of(monitors_.begin(), monitors_.end(), [](const auto& m) { return m->working.contents() != 0; });
}

void SaverWindow::clearPrepared() {
  for (auto& m : monitors_) m->working.clear();
}

void SaverWindow::changeTick() {
  if (paused_ || changesStopped_ || anyPrepared() || work_.reducingColors) return;
  if (longInterval_ && ++tickCount_ < 100) return;
  changeNow();
}

bool SaverWindow::changeNow(Step step) {
  // The slideshow keys change the pictures even while the timer is off or
  // the changes have stopped.
  const bool timed = step == Step::Timer;
  if ((timed && changesStopped_) || anyPrepared() || work_.reducingColors) return false;
  if (checkingPassword_ || svc_.state.queue.fileBusy || choosing_ || painting_ ||
      (timed && svc_.state.settings.timerOff == 1) || work_.callbackDepth > 0 || !work_.saverWindowLoaded)
    return false;
  changeTimer_.stop();
  changeUnderway_ = true;
  Int16 r = 0;
  try {
    r = prepareRound(step);
  } catch (...) {
    r = 0;
  }
  if (!work_.saverWindowLoaded || unloaded_) {
    changeUnderway_ = false;
    return true;
  }
  // A picture that could not be prepared was followed at once by the next
  // entries within the round; when none could be, the next tick tries again.
  if (r == 0 || checkingPassword_) {
    changeUnderway_ = false;
    if (checkingPassword_) clearPrepared();
    startChangeTimer();
    if (relayoutPending_) monitorsChanged();
    return true;
  }
  tickCount_ = 0;
  paintImage();
  work_.repaintHeld = false;
  if (timed) moves_.restart();
  changeUnderway_ = false;
  return true;
}

void SaverWindow::stopChangingTick() {
  if (++minutesShown_ == svc_.state.settings.greenTime) {
    changesStopped_ = true;
    stopChanging_.stop();
  }
}

void SaverWindow::paintImage() {
  if (painting_) return;
  painting_ = true;
  const settings::SettingsValues& s = svc_.state.settings;
  if (!anyPrepared()) {
    svc_.state.env.loading = false;
    finishPaint();
    return;
  }
  Monitor& primary = *monitors_.front();
  // The wallpaper copy: the primary monitor's picture as prepared, before
  // tiling and centring.
  if (isSet(s.setWallpaper) && !module_ && primary.working.contents() == 1) {
    wallpaperX_ = primary.entry.originX;
    wallpaperY_ = primary.entry.originY;
    wallpaperTiled_ = primary.entry.tiled;
    wallpaperBuf_.set(primary.working.picture());
    wallpaperPending_ = true;
  }
  RepeatMark("change");
  // Each monitor plans its own effect and placement on its own size; one
  // sound plays for the change, the first that a new picture brings.
  std::string sound;
  for (auto& m : monitors_) {
    if (m->working.contents() != 1) continue;
    m->plan = PlanPaint(m->working.picture(), m->entry, svc_.state.queue.header, s, narrow16(m->pixels.width()),
                        narrow16(m->pixels.height()), random_, seed_++, svc_.state.env.screenColorDepth);
    if (sound.empty()) sound = m->plan.sound;
  }
  if (!work_.saverWindowLoaded || checkingPassword_) {
    clearPrepared();
    painting_ = false;
    return;
  }
  if (!sound.empty() && svc_.sound) svc_.sound->PlayImageSound(sound);
  if (work_.stopRequested) {
    painting_ = false;
    return;
  }
  if (isSet(s.setWallpaper) && wallpaperPending_ && svc_.wallpaper && wallpaperBuf_.contents() == 1) {
    const imaging::Image& w = wallpaperBuf_.picture();
    platform::PixelView view{reinterpret_cast<const std::uint32_t*>(w.pixels.data()), w.width, w.height, w.width};
    svc_.wallpaper->WriteWallpaperFile(&view, wallpaperX_, wallpaperY_, wallpaperTiled_);
    wallpaperBuf_.clear();
  }
  work_.repaintHeld = false;
  for (auto& m : monitors_) {
    if (m->working.contents() != 1) continue;
    qvo::TargetSurface surface{reinterpret_cast<qvo::Pixel*>(m->target.bits()), m->target.width(),
                               m->target.height(), static_cast<int>(m->target.bytesPerLine() / 4)};
    const imaging::Image& pic = m->plan.picture;
    qvo::SourcePicture picture{reinterpret_cast<const qvo::Pixel*>(pic.pixels.data()), pic.width, pic.height,
                               pic.width};
    m->transition = qvo::startEffect(m->plan.effect, surface, picture, m->plan.args);
    m->animating = true;
  }
  frameTimer_.start(0);
}

void SaverWindow::finishTransitionsAtOnce() {
  frameTimer_.stop();
  for (auto& m : monitors_) {
    while (m->animating && !m->transition.done()) m->transition.step();
  }
}

void SaverWindow::frameStep() {
  if (work_.stopRequested) {
    // The session ends: the pictures are finished at once (a refused
    // password then goes on from whole pictures, not half-drawn frames) and
    // the close goes on.
    finishTransitionsAtOnce();
    for (auto& m : monitors_) {
      m->transition = qvo::Transition();
      m->animating = false;
    }
    update();
    painting_ = false;
    clearPrepared();
    if (work_.saverWindowLoaded) close();
    return;
  }
  // Every monitor's transition takes one step per frame; the next frame
  // comes when the soonest of them asks for it.
  int delayMicros = 0;
  bool running = false;
  for (auto& m : monitors_) {
    if (!m->animating || m->transition.done()) continue;
    qvo::StepResult r = m->transition.step();
    if (!r.dirty.empty()) {
      QRectF dirty(r.dirty.x / m->ratio, r.dirty.y / m->ratio, r.dirty.w / m->ratio, r.dirty.h / m->ratio);
      update(dirty.toAlignedRect().translated(m->area.topLeft()));
    }
    if (!r.done) {
      delayMicros = running ? std::min(delayMicros, r.delayMicros) : r.delayMicros;
      running = true;
    }
  }
  if (!running) {
    frameTimer_.stop();
    finishPaint();
    return;
  }
  frameTimer_.setInterval(std::max(1, delayMicros / 1000));
}

void SaverWindow::startChangeTimer() {
  if (svc_.state.env.runMode == RunMode::Saver && work_.saverWindowLoaded && !unloaded_ && !paused_)
    changeTimer_.start();
}

void SaverWindow::finishPaint() {
  RepeatMark("change-done");
  startChangeTimer();
  update();
  // The kept images hold what is shown now: the plans' pictures and the
  // resampling scratch are of no further use, and every one of them may be
  // as large as a monitor.
  for (auto& m : monitors_) {
    m->transition = qvo::Transition();
    m->plan = PaintPlan();
    m->animating = false;
  }
  clearPrepared();
  scratch_.clear();
  platform::ReturnFreeMemory();
  painting_ = false;
  if (relayoutPending_) monitorsChanged();
  if (pendingStep_ && !unloaded_) {
    // A slideshow key that came while this change was under way.
    Step step = *pendingStep_;
    pendingStep_.reset();
    QTimer::singleShot(0, this, [this, step] { stepNow(step); });
  }
}

void SaverWindow::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  QColor background = ColorOfValue(svc_.state.settings.backgroundColor);
  QRegion outside(e->rect());
  for (const auto& m : monitors_) outside = outside.subtracted(QRegion(m->area));
  for (const QRect& r : outside) painter.fillRect(r, background);
  for (const auto& m : monitors_) painter.drawImage(m->area.topLeft(), m->target);
  const QRect primary = primaryArea();
  if (!notice_.isEmpty()) {
    // What the user must know about this session (it is not locked though
    // protection is on; its queue could not be read) across the top, as
    // tall as the text needs.
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    const QRect text = painter.fontMetrics().boundingRect(QRect(0, 0, std::max(primary.width() - 24, 1), 10000), flags,
                                                          notice_);
    QRect band(primary.left(), primary.top(), primary.width(), std::max(40, text.height() + 16));
    painter.fillRect(band, QColor(255, 255, 225));
    painter.setPen(Qt::black);
    painter.drawText(band.adjusted(12, 0, -12, 0), flags, notice_);
  }
  if (guard_ && checkingPassword_) {
    // The guard takes the keys; this only shows how many were typed.
    QRect box(0, 0, 420, 90);
    box.moveCenter(primary.center());
    painter.fillRect(box, QColor(240, 240, 240));
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box.adjusted(12, 10, -12, -45), Qt::AlignLeft | Qt::AlignVCenter,
                     "This screen saver is password protected.  Type your password:");
    painter.drawText(box.adjusted(12, 45, -12, -10), Qt::AlignLeft | Qt::AlignVCenter,
                     wrongPassword_ && typed_ == 0 ? QString("Wrong password")
                                                   : QString(std::min(typed_, 64), QChar(0x25CF)));
  }
  StartMark("first-paint");
}

void SaverWindow::input() {
  if (module_ || checkingPassword_) return;
  if (swallowNextInput_) {
    swallowNextInput_ = false;
    return;
  }
  work_.stopRequested = true;
  if (work_.saverWindowLoaded) close();
}

namespace {

// The slideshow key of a key event: by its X keysym, or by Qt's key where
// the platform gives none.
SlideshowKey SlideshowKeyOf(const QKeyEvent* e) {
  if (e->nativeVirtualKey() != 0) return SlideshowKeyOfKeysym(e->nativeVirtualKey());
  switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_PageDown: return SlideshowKey::Next;
    case Qt::Key_Left:
    case Qt::Key_PageUp: return SlideshowKey::Previous;
    case Qt::Key_Space: return SlideshowKey::Pause;
    default: return SlideshowKey::None;
  }
}

}  // namespace

void SaverWindow::keyPressEvent(QKeyEvent* e) {
  if (slideshowKey(SlideshowKeyOf(e))) return;
  input();
}

bool SaverWindow::slideshowKey(SlideshowKey key) {
  if (key == SlideshowKey::None || !isSet(svc_.state.settings.slideshowKeys) || module_ || checkingPassword_ ||
      work_.stopRequested || !work_.saverWindowLoaded)
    return false;
  if (key == SlideshowKey::Pause) {
    paused_ = !paused_;
    if (paused_) {
      changeTimer_.stop();
    } else if (!painting_ && !changeUnderway_ && !choosing_) {
      startChangeTimer();
    }
    return true;
  }
  stepNow(key == SlideshowKey::Next ? Step::Next : Step::Previous);
  return true;
}

void SaverWindow::stepNow(Step step) {
  if (unloaded_ || !work_.saverWindowLoaded || work_.stopRequested) return;
  if (painting_ && !changeUnderway_) {
    // The transitions under way end at once; the key's pictures follow.
    finishTransitionsAtOnce();
    finishPaint();
  }
  if (changeUnderway_ || choosing_ || painting_ || work_.callbackDepth > 0) {
    pendingStep_ = step;  // taken up when the change under way ends
    return;
  }
  if (!changeNow(step)) startChangeTimer();
}

void SaverWindow::mousePressEvent(QMouseEvent*) { input(); }
void SaverWindow::mouseMoveEvent(QMouseEvent* e) {
  // Window systems send move events without any movement (when a window
  // appears under the pointer or takes a grab); those are not the user's.
  QPoint at = e->globalPosition().toPoint();
  moved(at.x(), at.y());
}

void SaverWindow::attachToGuard(std::unique_ptr<platform::guard::GuardClient> guard) {
  guard_ = std::move(guard);
  setWindowFlags(Qt::Widget);
  winId();
  if (QWindow* cover = QWindow::fromWinId(static_cast<WId>(guard_->window()))) {
    windowHandle()->setParent(cover);
    setGeometry(QRect(QPoint(0, 0), cover->geometry().size().isEmpty() ? size() : cover->geometry().size()));
  }
  guardNotifier_ = std::make_unique<QSocketNotifier>(guard_->fd(), QSocketNotifier::Read, this);
  connect(guardNotifier_.get(), &QSocketNotifier::activated, this, &SaverWindow::guardMessages);
}

void SaverWindow::runWithoutLock(std::string notice) {
  noLock_ = true;
  notice_ = QString::fromStdString(notice);
}

void SaverWindow::showNotice(std::string notice) { notice_ = QString::fromStdString(notice); }

void SaverWindow::attachToHost(std::uint32_t window) {
  module_ = true;
  // A module ends when its host's window goes (the other saver ended, or
  // its settings tool closed the preview), as the module convention has it:
  // at once, since there is nothing left to draw into and nobody to ask.
  hostWatch_ = std::make_unique<platform::HostWatch>(std::vector<std::uint32_t>{window});
  connect(hostWatch_.get(), &platform::HostWatch::gone, this, &SaverWindow::hostGone);
  setWindowTitle("LUMADEX WINDOW");
  setWindowFlags(Qt::Widget);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  winId();
  platform::WindowSize hostSize = platform::X11WindowSize(window);
  if (QWindow* host = QWindow::fromWinId(static_cast<WId>(window))) {
    windowHandle()->setParent(host);
    if (hostSize.width > 0) setGeometry(0, 0, hostSize.width, hostSize.height);
  }
  // Each copy's screen is its host window: pictures are fitted to it.
  if (hostSize.width > 0) {
    svc_.state.env.screenWidthPx = narrow16(hostSize.width);
    svc_.state.env.screenHeightPx = narrow16(hostSize.height);
  }
}

void SaverWindow::hostGone() {
  frameTimer_.stop();
  changeTimer_.stop();
  closeRetry_.stop();
  stopChanging_.stop();
  // A preparation under way breaks off at its next look at the flags.
  work_.stopRequested = true;
  work_.preparationAborted = true;
  work_.saverWindowLoaded = false;
  unloaded_ = true;
  // exit(), not close(): the window inside the host went with it.
  QCoreApplication::exit(0);
}

void SaverWindow::guardMessages() {
  using platform::guard::MessageType;
  using platform::guard::PasswordOutcome;
  for (const platform::guard::Message& m : guard_->poll()) {
    switch (m.type) {
      case MessageType::KeyPress:
        // The guard forwards every key; the slideshow keys are used here.
        if (slideshowKey(SlideshowKeyOfKeysym(m.keysym))) {
          guard_->keyTaken();
        } else {
          input();
        }
        break;
      case MessageType::ButtonPress: input(); break;
      case MessageType::Motion: moved(m.x, m.y); break;
      case MessageType::PasswordProgress:
        // The guard may begin an entry before this drawer asked (it ran
        // none, or its predecessor died): the prompt shows either way.
        checkingPassword_ = true;
        if (m.detail > 0) wrongPassword_ = false;
        typed_ = static_cast<int>(m.detail);
        update();
        break;
      case MessageType::PasswordResult:
        typed_ = 0;
        switch (static_cast<PasswordOutcome>(m.detail)) {
          case PasswordOutcome::Accepted:
            passwordOk_ = true;
            checkingPassword_ = false;
            close();
            break;
          case PasswordOutcome::Refused:
            // The prompt stays, says so, and takes the next try.
            wrongPassword_ = true;
            break;
          case PasswordOutcome::Cancelled:
            // The session goes on; the next input opens the prompt again.
            wrongPassword_ = false;
            resumeAfterRefusal(false);
            break;
        }
        update();
        break;
      case MessageType::Quit:
        passwordOk_ = true;
        close();
        break;
      default: break;
    }
  }
  if (!guard_->connected()) {
    // The guard has gone (it is only ever done after the right password):
    // its window with it. Nothing is left to draw for.
    guardNotifier_->setEnabled(false);
    passwordOk_ = true;
    close();
  }
}

void SaverWindow::moved(int x, int y) {
  if (module_ || checkingPassword_) return;
  // A move of no distance is not the user's, whichever way it came.
  if (!moves_.isMove(x, y)) return;
  if (swallowNextInput_) {
    swallowNextInput_ = false;
    return;
  }
  if (moves_.count(svc_.state.settings.mouseSensitivity)) input();
}

void SaverWindow::resumeAfterRefusal(bool swallowNext) {
  // The password was not given: the session goes on. The stop is taken
  // back; a picture that a broken-off change left half prepared is dropped,
  // and the change timer runs again unless a change or a transition under
  // way will start it when it ends.
  checkingPassword_ = false;
  work_.stopRequested = false;
  swallowNextInput_ = swallowNext;
  if (!painting_ && !changeUnderway_ && !choosing_) {
    clearPrepared();
    startChangeTimer();
  }
  update();
}

bool SaverWindow::verifyPassword() {
  platform::ScreenSaverPassword password(svc_.registry, platform::PasswordCopyPath());
  platform::PasswordVerifyDialog dialog(password, svc_.boxes, this);
  releaseInput();
  showCursor();
  bool ok = dialog.exec() == QDialog::Accepted;
  hideCursor();
  grabInput();
  return ok;
}

bool SaverWindow::readyToClose() {
  if (work_.callbackDepth <= 0 && !changeUnderway_ && !choosing_) return true;
  ++closeTries_;
  work_.stopRequested = true;
  if (closeTries_ < kMaxCloseTries) {
    closeRetry_.start();
    return false;
  }
  return true;
}

void SaverWindow::closeEvent(QCloseEvent* e) {
  if (unloaded_) {
    e->accept();
    return;
  }
  const Environment& env = svc_.state.env;
  // Query-unload: the password, where one is in use.
  if (guard_ && !passwordOk_) {
    // Only the guard ends a protected session: it checks the password and
    // answers with a result; the close waits for it.
    e->ignore();
    if (!checkingPassword_ && guard_->requestPassword()) {
      checkingPassword_ = true;
      typed_ = 0;
      update();
    }
    return;
  }
  if (!(module_ || noLock_ || env.osPlatform == 2 || svc_.state.settings.usePassword == 0 || passwordOk_)) {
    checkingPassword_ = true;
    if (verifyPassword()) {
      passwordOk_ = true;
    } else {
      e->ignore();
      resumeAfterRefusal(true);  // the key that closed the dialog is not the next input
      return;
    }
  }
  // Unload: the wallpaper once, then wait for image work. The screen is
  // given back first: the desktop's tools may take seconds, and the user
  // is waiting for the desktop, not for them.
  if (wallpaperPending_ && svc_.wallpaper) {
    frameTimer_.stop();
    changeTimer_.stop();
    releaseInput();
    showCursor();
    hide();
    syncWithDisplay();
    svc_.wallpaper->ApplyWallpaper(isSet(wallpaperTiled_), wallpaperX_, wallpaperY_);
    wallpaperPending_ = false;
  }
  if (!readyToClose()) {
    e->ignore();
    return;
  }
  frameTimer_.stop();
  changeTimer_.stop();
  clearPrepared();
  wallpaperBuf_.clear();
  checkingPassword_ = false;
  releaseInput();
  showCursor();
  work_.preparationAborted = true;
  work_.saverWindowLoaded = false;
  unloaded_ = true;
  e->accept();
  QCoreApplication::exit(0);
}

}  // namespace lumadex::saver
