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
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "common/start_marks.h"
#include "platform/password.h"
#include "platform/password_dialogs.h"
#include "platform/x11_windows.h"
#include "qvolib32/effect_table.h"
#include "saver/ui/colors.h"

namespace lumadex::saver {
namespace {

// Waits until the X server has done every request sent so far (the window
// is off the screen, the grabs are gone).
void syncWithDisplay() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::uint32_t entropySeed() {
  std::random_device entropy;
  return entropy();
}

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

// A long preparation lets the window's pending events run (input may end it).
SessionServices WithEventsLetRun(SessionServices s) {
  if (!s.letEventsRun) s.letEventsRun = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
  return s;
}

}  // namespace

SaverWindow::SaverWindow(SessionServices services)
    : svc_(WithEventsLetRun(std::move(services))), session_(svc_, *this, seededRandom(), entropySeed()) {
  setWindowTitle(kSaverWindowCaption);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  changeTimer_.setSingleShot(false);
  connect(&changeTimer_, &QTimer::timeout, this, [this] { session_.changeTick(); });
  closeRetry_.setSingleShot(true);
  connect(&closeRetry_, &QTimer::timeout, this, [this] { session_.closeRetryTick(); });
  connect(&stopChanging_, &QTimer::timeout, this, [this] { session_.stopChangingTick(); });
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &SaverWindow::frameStep);
}

SaverWindow::~SaverWindow() = default;

void SaverWindow::start() { session_.start(QCursor::pos().x(), QCursor::pos().y()); }

std::vector<MonitorWork*> SaverWindow::monitors() {
  std::vector<MonitorWork*> out;
  for (auto& m : monitors_) out.push_back(&m->work);
  return out;
}

QRect SaverWindow::primaryArea() const { return monitors_.empty() ? rect() : monitors_.front()->area; }

QTimer& SaverWindow::timer(SessionTimer t) {
  switch (t) {
    case SessionTimer::CloseRetry: return closeRetry_;
    case SessionTimer::StopChanging: return stopChanging_;
    case SessionTimer::Change: break;
  }
  return changeTimer_;
}

void SaverWindow::runTimer(SessionTimer t, int ms) { timer(t).start(ms); }
void SaverWindow::haltTimer(SessionTimer t) { timer(t).stop(); }

void SaverWindow::later(std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); }

void SaverWindow::grabInput() {
  if (session_.kind() != SessionKind::Alone) return;  // the guard or the host holds the grabs
  grabKeyboard();
  grabMouse();
}

void SaverWindow::releaseInput() {
  if (session_.kind() != SessionKind::Alone) return;
  releaseMouse();
  releaseKeyboard();
}

void SaverWindow::present(bool raiseIt) {
  // A window that shows already shows its kept images: repainting all of it
  // here would put a whole screen to the display just before the first
  // picture's frame (4K: 33 MB). A window being shown is painted when exposed.
  const bool shownAlready = isVisible();
  show();
  if (raiseIt) {
    raise();
    activateWindow();
  }
  grabInput();
  if (!shownAlready) update();
  if (QWindow* native = windowHandle()) native->installEventFilter(this);
}

bool SaverWindow::eventFilter(QObject* watched, QEvent* e) {
  // Frames put straight from shared memory never pass through the toolkit's
  // backing store, which it would put back as it is where the window is
  // uncovered: what is uncovered is painted anew from the kept images.
  if (e->type() == QEvent::Expose && watched == windowHandle()) update();
  return QWidget::eventFilter(watched, e);
}

void SaverWindow::relayout() {
  layoutMonitors();
  if (!screensWatched_) watchScreens();
  screensWatched_ = true;
}

void SaverWindow::startTransitions() {
  for (auto& m : monitors_) {
    if (m->work.working.contents() != 1) continue;
    qvo::TargetSurface surface{reinterpret_cast<qvo::Pixel*>(m->target.bits()), m->target.width(),
                               m->target.height(), static_cast<int>(m->target.bytesPerLine() / 4)};
    const imaging::Image& pic = m->work.plan.picture;
    qvo::SourcePicture picture{reinterpret_cast<const qvo::Pixel*>(pic.pixels.data()), pic.width, pic.height,
                               pic.width};
    m->transition = qvo::startEffect(m->work.plan.effect, surface, picture, m->work.plan.args);
    m->animating = true;
  }
  frameTimer_.start(0);
}

void SaverWindow::finishTransitionsAtOnce() {
  frameTimer_.stop();
  for (auto& m : monitors_) {
    if (m->shared && m->animating) m->shared->waitUntilRead();
    while (m->animating && !m->transition.done()) m->transition.step();
  }
}

bool SaverWindow::putsDirectly(const Monitor& m) {
  if (!m.shared || !isVisible() || m.ratio != devicePixelRatioF()) return false;
  // The notice and the prompt are painted over the kept images; frames put
  // as they are would cover them.
  if (!session_.notice().empty() || session_.promptShown()) return false;
  const WId window = winId();
  if (window != checkedWindow_) {
    checkedWindow_ = window;
    windowTakesShared_ = m.shared->fits(static_cast<xcb_window_t>(window));
  }
  return windowTakesShared_;
}

void SaverWindow::dropTransitions() {
  frameTimer_.stop();
  for (auto& m : monitors_) {
    m->transition = qvo::Transition();
    m->animating = false;
  }
}

void SaverWindow::frameStep() {
  if (session_.stopRequested()) {
    finishTransitionsAtOnce();
    dropTransitions();
    update();
    session_.transitionsBrokenOff();
    return;
  }
  // Every monitor's transition takes one step per frame; the next frame
  // comes when the soonest of them asks for it.
  int delayMicros = 0;
  bool running = false;
  for (auto& m : monitors_) {
    if (!m->animating || m->transition.done()) continue;
    // The server may still be reading the last frame's pixels.
    if (m->shared) m->shared->waitUntilRead();
    qvo::StepResult r = m->transition.step();
    // Each changed piece on its own: only these go to the screen, not the
    // box around them. From shared memory they go as they are; otherwise
    // through the toolkit's backing store, which copies them first.
    if (putsDirectly(*m)) {
      const int x0 = qRound(m->area.x() * m->ratio), y0 = qRound(m->area.y() * m->ratio);
      for (const qvo::Rect& d : r.parts)
        m->shared->put(static_cast<xcb_window_t>(winId()), d.x, d.y, d.w, d.h, x0 + d.x, y0 + d.y);
    } else {
      for (const qvo::Rect& d : r.parts) {
        QRectF dirty(d.x / m->ratio, d.y / m->ratio, d.w / m->ratio, d.h / m->ratio);
        update(dirty.toAlignedRect().translated(m->area.topLeft()));
      }
    }
    if (!r.parts.empty()) StartMark("first-frame");
    if (!r.done) {
      delayMicros = running ? std::min(delayMicros, r.delayMicros) : r.delayMicros;
      running = true;
    }
  }
  if (!running) {
    frameTimer_.stop();
    session_.transitionsDone();
    return;
  }
  frameTimer_.setInterval(std::max(1, delayMicros / 1000));
}

void SaverWindow::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  QColor background = ColorOfValue(session_.settings().backgroundColor);
  QRegion outside(e->rect());
  for (const auto& m : monitors_) outside = outside.subtracted(QRegion(m->area));
  for (const QRect& r : outside) painter.fillRect(r, background);
  for (const auto& m : monitors_) painter.drawImage(m->area.topLeft(), m->target);
  const QRect primary = primaryArea();
  const QString notice = QString::fromStdString(session_.notice());
  if (!notice.isEmpty()) {
    // What the user must know about this session (it is not locked though
    // protection is on; its queue could not be read) across the top, as
    // tall as the text needs.
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    const QRect text =
        painter.fontMetrics().boundingRect(QRect(0, 0, std::max(primary.width() - 24, 1), 10000), flags, notice);
    QRect band(primary.left(), primary.top(), primary.width(), std::max(40, text.height() + 16));
    painter.fillRect(band, QColor(255, 255, 225));
    painter.setPen(Qt::black);
    painter.drawText(band.adjusted(12, 0, -12, 0), flags, notice);
  }
  if (session_.promptShown()) {
    // The guard takes the keys; this only shows how many were typed.
    QRect box(0, 0, 420, 90);
    box.moveCenter(primary.center());
    painter.fillRect(box, QColor(240, 240, 240));
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box.adjusted(12, 10, -12, -45), Qt::AlignLeft | Qt::AlignVCenter,
                     "This screen saver is password protected.  Type your password:");
    const int typed = session_.typed();
    painter.drawText(box.adjusted(12, 45, -12, -10), Qt::AlignLeft | Qt::AlignVCenter,
                     session_.wrongPassword() && typed == 0 ? QString("Wrong password")
                                                            : QString(std::min(typed, 64), QChar(0x25CF)));
  }
}

void SaverWindow::keyPressEvent(QKeyEvent* e) {
  if (session_.slideshowKey(SlideshowKeyOf(e))) return;
  session_.input();
}

void SaverWindow::mousePressEvent(QMouseEvent*) { session_.input(); }

void SaverWindow::mouseMoveEvent(QMouseEvent* e) {
  QPoint at = e->globalPosition().toPoint();
  session_.moved(at.x(), at.y());
}

void SaverWindow::attachToGuard(std::unique_ptr<platform::guard::GuardClient> guard) {
  guard_ = std::move(guard);
  session_.setKind(SessionKind::Guarded);
  setWindowFlags(Qt::Widget);
  winId();
  if (QWindow* cover = QWindow::fromWinId(static_cast<WId>(guard_->window()))) {
    windowHandle()->setParent(cover);
    setGeometry(QRect(QPoint(0, 0), cover->geometry().size().isEmpty() ? size() : cover->geometry().size()));
  }
  guardNotifier_ = std::make_unique<QSocketNotifier>(guard_->fd(), QSocketNotifier::Read, this);
  connect(guardNotifier_.get(), &QSocketNotifier::activated, this, &SaverWindow::guardMessages);
}

void SaverWindow::guardMessages() {
  session_.guardMessages(guard_->poll(), true);
  // Answering may have found the guard gone too.
  if (!guard_->connected()) {
    guardNotifier_->setEnabled(false);
    session_.guardMessages({}, false);
  }
}

void SaverWindow::attachToHost(std::uint32_t window) {
  session_.setKind(SessionKind::Module);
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
    session_.state().env.screenWidthPx = narrow16(hostSize.width);
    session_.state().env.screenHeightPx = narrow16(hostSize.height);
  }
}

void SaverWindow::hostGone() {
  session_.hostGone();
  // exit(), not close(): the window inside the host went with it.
  QCoreApplication::exit(0);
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

void SaverWindow::giveScreenBack() {
  frameTimer_.stop();
  changeTimer_.stop();
  releaseInput();
  showCursor();
  hide();
  syncWithDisplay();
}

void SaverWindow::closeEvent(QCloseEvent* e) {
  if (session_.ended()) {
    e->accept();
    return;
  }
  if (!session_.closeRequested()) {
    e->ignore();
    return;
  }
  e->accept();
  QCoreApplication::exit(0);
}

}  // namespace lumadex::saver
