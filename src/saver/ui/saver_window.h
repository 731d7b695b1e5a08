// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The full-screen saver window: it covers every monitor and paints what the
// session (saver/session.h) hands it. It lays out the monitors and follows
// them as they come and go, steps the transitions, forwards input, the
// lock guard's messages and its timers' ticks to the session, and shows the
// password dialog when the session asks for it.
#pragma once

#include <QImage>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/guard/guard_client.h"
#include "platform/host_watch.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/wallpaper.h"
#include "platform/x11_shared_image.h"
#include "qvolib32/transition.h"
#include "saver/session.h"
#include "saver/session_state.h"
#include "saver/session_view.h"

namespace lumadex::saver {

class SaverWindow : public QWidget, private SessionView {
  Q_OBJECT
 public:
  // `services.letEventsRun` may be left empty: the window lets its own
  // pending events run.
  explicit SaverWindow(SessionServices services);
  ~SaverWindow() override;

  // Loads, arranges and shows the first picture; the session then lives in
  // the window's events until input ends it.
  void start();

  // Draws inside a lock guard's window: input and the password come from
  // the guard, which holds the grabs and checks the password itself.
  void attachToGuard(std::unique_ptr<platform::guard::GuardClient> guard);

  // Draws inside another screen saver's window (running as its module): that
  // program handles input, the password and locking, so this window takes
  // no input, shows no box and never maps a window of its own. It ends as
  // soon as that window goes.
  void attachToHost(std::uint32_t window);

  // Runs a session that asks for no password, though protection is on
  // (it cannot lock here, or the desktop's locker does); `notice`, when not
  // empty, stays on the screen to say so.
  void runWithoutLock(std::string notice) { session_.runWithoutLock(std::move(notice)); }

  // Shows `notice` over the pictures for the whole session (what start-up
  // could not say in a box under the lock).
  void showNotice(std::string notice) { session_.showNotice(std::move(notice)); }

  // True once the window has unloaded (the session is over), which can
  // happen inside start() already, before any event loop runs.
  bool ended() const { return session_.ended(); }

  // For tests and checks: mouse-move events counted since the last change.
  int moveCount() const { return session_.moveCount(); }
  // For tests and checks: the monitors that show pictures.
  int monitorCount() const { return static_cast<int>(monitors_.size()); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void closeEvent(QCloseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Takes the keyboard and pointer, when the session runs alone.
  void grabInput();
  // One monitor's share of the window: its kept image, repainted from, and
  // its transition; what needs no window is the session's.
  struct Monitor {
    QRect area;         // inside the window, in logical pixels
    qreal ratio = 1.0;  // device pixels per logical pixel
    // The kept image's memory, shared with the X server where it can be:
    // transition frames then go from it to the window as they are.
    std::unique_ptr<platform::SharedImage> shared;
    QImage target;  // the kept image (in `shared` when there is one)
    qvo::Transition transition;
    bool animating = false;
    MonitorWork work;
  };

  // SessionView.
  std::vector<MonitorWork*> monitors() override;
  void relayout() override;
  void present(bool raise) override;
  void refresh() override { update(); }
  void requestClose() override { close(); }
  void showCursor() override { setCursor(Qt::ArrowCursor); }
  void hideCursor() override { setCursor(Qt::BlankCursor); }
  void releaseInput() override;
  void runTimer(SessionTimer timer, int ms) override;
  void haltTimer(SessionTimer timer) override;
  void startTransitions() override;
  void finishTransitionsAtOnce() override;
  void dropTransitions() override;
  bool verifyPassword() override;
  bool requestGuardPassword() override { return guard_ && guard_->requestPassword(); }
  void guardKeyTaken() override {
    if (guard_) guard_->keyTaken();
  }
  void giveScreenBack() override;
  void later(std::function<void()> work) override;

  QTimer& timer(SessionTimer t);
  void layoutMonitors();
  void watchScreens();
  void paintBackdrop(Monitor& m, QScreen* screen);
  void frameStep();
  // Whether the monitor's frames go straight from its shared image to the
  // window, rather than through the toolkit's painting.
  bool putsDirectly(const Monitor& m);
  void guardMessages();
  void hostGone();
  QRect primaryArea() const;

  SessionServices svc_;
  Session session_;
  std::vector<std::unique_ptr<Monitor>> monitors_;  // the primary one first
  QTimer changeTimer_, closeRetry_, stopChanging_, frameTimer_;
  bool screensWatched_ = false;
  // The native window checked for taking shared images, and the answer.
  WId checkedWindow_ = 0;
  bool windowTakesShared_ = false;
  std::unique_ptr<platform::guard::GuardClient> guard_;
  std::unique_ptr<QSocketNotifier> guardNotifier_;
  std::unique_ptr<platform::HostWatch> hostWatch_;  // a module's host window
};

}  // namespace lumadex::saver
