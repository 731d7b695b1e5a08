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

#include <cstdlib>
#include <random>

#include "common/start_marks.h"
#include "common/text.h"
#include "saver/ui/colors.h"
#include "imaging/display_colors.h"
#include "imaging/preparation.h"
#include "platform/password.h"
#include "platform/password_dialogs.h"
#include "platform/x11_windows.h"
#include "qvolib32/effect_table.h"
#include "queue/paths.h"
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

QRect SaverWindow::targetRect() const { return primary_; }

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
  // Every monitor is covered; pictures go on the primary screen.
  QRect all;
  for (QScreen* s : QGuiApplication::screens()) all = all.united(s->geometry());
  QScreen* primaryScreen = QGuiApplication::primaryScreen();
  QRect p = primaryScreen ? primaryScreen->geometry() : QRect(0, 0, env.screenWidthPx, env.screenHeightPx);
  if (all.isEmpty()) all = p;
  if (module_) {
    // The host's window is the whole screen of this copy.
    primary_ = QRect(QPoint(0, 0), size());
  } else {
    setGeometry(all);
    primary_ = QRect(p.topLeft() - all.topLeft(), QSize(env.screenWidthPx > 0 ? env.screenWidthPx : p.width(),
                                                        env.screenHeightPx > 0 ? env.screenHeightPx : p.height()));
  }
  target_ = QImage(primary_.size(), QImage::Format_RGB32);
  target_.fill(ColorOfValue(svc_.state.settings.backgroundColor));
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
  paintBackdrop();
}

void SaverWindow::paintBackdrop() {
  settings::SettingsValues& s = svc_.state.settings;
  if (s.enterImage == 1 && settings::ReadCurrentWallpaper(svc_.registry) == "(None)") s.enterImage = 0;
  if (s.effectCount != 0 && s.enterImage != 0) {
    // The first transition starts from a picture of the desktop as it was.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QPixmap desktop = screen->grabWindow(0);
      if (!desktop.isNull()) {
        QPainter painter(&target_);
        painter.drawPixmap(target_.rect(), desktop);
        return;
      }
    }
  }
  target_.fill(ColorOfValue(s.backgroundColor));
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
    showCursor();
    svc_.boxes.message(kEmptyQueueMessage);
    close();
    return;
  }
  if (s.enterImage == 1) {
    std::string wall = settings::ReadCurrentWallpaper(svc_.registry);
    if (wall != "(None)") {
      imaging::PrepareContext ctx{svc_.state.env, q, work_, s, working_, scratch_,
                                  [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); },
                                  [this] { close(); }, 0, 0, {}};
      imaging::LoadOutcome o = imaging::LoadImageFile(ctx, working_, wall, imaging::kFormatBmp);
      if (o.loaded && imaging::NeedsDisplayReduction(svc_.state.env.screenColorDepth, working_.colorDepth())) {
        imaging::DisplayReduction r = imaging::ReduceToDisplayColors(working_.picture(), svc_.state.env.screenColorDepth);
        working_.picture() = std::move(r.picture);
      }
      if (work_.stopRequested || !o.loaded) {
        // Nothing to show; the window still shows, so input can end it, and
        // the change timer runs, so the queue's pictures follow.
        svc_.state.env.loading = false;
        working_.clear();
        showFullScreen();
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
  } else if (s.enterImage == 2) {
    Int16 r = chooseNextImage();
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

Int16 SaverWindow::chooseNextImage() {
  Environment& env = svc_.state.env;
  imaging::PrepareContext ctx{env, svc_.state.queue, work_, svc_.state.settings, working_, scratch_,
                              [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); },
                              [this] { close(); },
                              primary_.width(), primary_.height(), {}};
  SequencerContext seq{env, svc_.state.queue, work_, choosing_, random_,
                       [&ctx](int slot) -> Int16 { return imaging::PrepareNextImage(ctx, slot) ? -1 : 0; }};
  return ChooseNextImage(seq);
}

void SaverWindow::changeTick() {
  if (changesStopped_ || working_.contents() != 0 || work_.reducingColors) return;
  if (longInterval_ && ++tickCount_ < 100) return;
  changeNow();
}

bool SaverWindow::changeNow() {
  if (changesStopped_ || working_.contents() != 0 || work_.reducingColors) return false;
  if (checkingPassword_ || svc_.state.queue.fileBusy || choosing_ || painting_ ||
      svc_.state.settings.timerOff == 1 || work_.callbackDepth > 0 || !work_.saverWindowLoaded)
    return false;
  changeTimer_.stop();
  changeUnderway_ = true;
  Int16 r = 0;
  try {
    r = chooseNextImage();
  } catch (...) {
    r = 0;
  }
  if (!work_.saverWindowLoaded || unloaded_) {
    changeUnderway_ = false;
    return true;
  }
  if (r == 0 && !checkingPassword_ && !work_.stopRequested && !choosing_ &&
      ++failedInARow_ < std::max<int>(svc_.state.queue.header.count, 1)) {
    // The chosen picture could not be prepared: the next one is tried at
    // once rather than an interval later, until each entry had its turn.
    changeUnderway_ = false;
    QTimer::singleShot(0, this, [this] {
      if (!work_.saverWindowLoaded || unloaded_ || changeTimer_.isActive()) return;
      // Held off (busy, frozen): the timer tries again as usual.
      if (!changeNow()) startChangeTimer();
    });
    return true;
  }
  if (r == 0 || checkingPassword_) {
    failedInARow_ = 0;
    changeUnderway_ = false;
    changeTimer_.start();
    return true;
  }
  failedInARow_ = 0;
  tickCount_ = 0;
  paintImage();
  work_.repaintHeld = false;
  moves_.restart();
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
  queue::QueueState& q = svc_.state.queue;
  if (working_.contents() != 1) {
    svc_.state.env.loading = false;
    finishPaint();
    return;
  }
  // The wallpaper copy: the picture as prepared, before tiling and centring.
  if (isSet(s.setWallpaper) && !module_) {
    wallpaperX_ = q.entry.originX;
    wallpaperY_ = q.entry.originY;
    wallpaperTiled_ = q.entry.tiled;
    wallpaperBuf_.set(working_.picture());
    wallpaperPending_ = true;
  }
  RepeatMark("change");
  plan_ = PlanPaint(working_.picture(), q.entry, q.header, s, narrow16(primary_.width()), narrow16(primary_.height()),
                    random_, seed_++, svc_.state.env.screenColorDepth);
  if (!work_.saverWindowLoaded || checkingPassword_) {
    painting_ = false;
    return;
  }
  if (!plan_.sound.empty() && svc_.sound) svc_.sound->PlayImageSound(plan_.sound);
  if (work_.stopRequested) {
    painting_ = false;
    return;
  }
  if (isSet(s.setWallpaper) && wallpaperPending_ && svc_.wallpaper && wallpaperBuf_.contents() == 1) {
    const imaging::Image& w = wallpaperBuf_.picture();
    platform::PixelView view{reinterpret_cast<const std::uint32_t*>(w.pixels.data()), w.width, w.height, w.width};
    svc_.wallpaper->WriteWallpaperFile(&view, wallpaperX_, wallpaperY_, wallpaperTiled_);
  }
  work_.repaintHeld = false;
  qvo::TargetSurface surface{reinterpret_cast<qvo::Pixel*>(target_.bits()), target_.width(), target_.height(),
                             static_cast<int>(target_.bytesPerLine() / 4)};
  qvo::SourcePicture picture{reinterpret_cast<const qvo::Pixel*>(plan_.picture.pixels.data()), plan_.picture.width,
                             plan_.picture.height, plan_.picture.width};
  transition_ = qvo::startEffect(plan_.effect, surface, picture, plan_.args);
  frameTimer_.start(0);
}

void SaverWindow::frameStep() {
  if (work_.stopRequested) {
    // The session ends: the picture is finished at once (a refused password
    // then goes on from a whole picture, not a half-drawn frame) and the
    // close goes on.
    frameTimer_.stop();
    while (!transition_.done()) transition_.step();
    transition_ = qvo::Transition();
    update();
    painting_ = false;
    working_.clear();
    if (work_.saverWindowLoaded) close();
    return;
  }
  qvo::StepResult r = transition_.step();
  if (!r.dirty.empty()) update(QRect(r.dirty.x, r.dirty.y, r.dirty.w, r.dirty.h).translated(primary_.topLeft()));
  if (r.done) {
    frameTimer_.stop();
    finishPaint();
    return;
  }
  frameTimer_.setInterval(std::max(1, r.delayMicros / 1000));
}

void SaverWindow::startChangeTimer() {
  if (svc_.state.env.runMode == RunMode::Saver && work_.saverWindowLoaded && !unloaded_) changeTimer_.start();
}

void SaverWindow::finishPaint() {
  RepeatMark("change-done");
  startChangeTimer();
  update();
  transition_ = qvo::Transition();
  working_.clear();
  painting_ = false;
}

void SaverWindow::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  QColor background = ColorOfValue(svc_.state.settings.backgroundColor);
  QRegion outside = QRegion(e->rect()).subtracted(QRegion(primary_));
  for (const QRect& r : outside) painter.fillRect(r, background);
  painter.drawImage(primary_.topLeft(), target_);
  if (!notice_.isEmpty()) {
    // The session is not locked though protection is on: it says so.
    QRect band(primary_.left(), primary_.top(), primary_.width(), 40);
    painter.fillRect(band, QColor(255, 255, 225));
    painter.setPen(Qt::black);
    painter.drawText(band.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, notice_);
  }
  if (guard_ && checkingPassword_) {
    // The guard takes the keys; this only shows how many were typed.
    QRect box(0, 0, 420, 90);
    box.moveCenter(primary_.center());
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

void SaverWindow::keyPressEvent(QKeyEvent*) { input(); }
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

void SaverWindow::attachToHost(std::uint32_t window) {
  module_ = true;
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

void SaverWindow::guardMessages() {
  using platform::guard::MessageType;
  using platform::guard::PasswordOutcome;
  for (const platform::guard::Message& m : guard_->poll()) {
    switch (m.type) {
      case MessageType::KeyPress:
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
    working_.clear();
    startChangeTimer();
  }
  update();
}

bool SaverWindow::verifyPassword() {
  platform::ScreenSaverPassword password(svc_.registry);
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
  working_.clear();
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
