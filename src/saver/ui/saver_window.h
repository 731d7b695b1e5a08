// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The full-screen saver window: it covers every monitor, shows the queue's
// pictures on each of them (or on the primary one only) with the chosen
// transitions, changes them on its timer or at the slideshow keys, follows
// monitors that come and go, and ends on input (through the password when
// one is in use).
#pragma once

#include <QImage>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/picbuf.h"
#include "imaging/work_flags.h"
#include "platform/dialogs.h"
#include "platform/guard/guard_client.h"
#include "platform/host_watch.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/wallpaper.h"
#include "qvolib32/transition.h"
#include "saver/move_rule.h"
#include "saver/paint_plan.h"
#include "saver/picture_history.h"
#include "saver/session_state.h"
#include "saver/slideshow_keys.h"

namespace lumadex::saver {

struct SaverServices {
  SessionState state;
  const platform::Registry& registry;
  platform::Dialogs& boxes;
  platform::SoundPlayer* sound;        // may be null: silent
  platform::Wallpaper* wallpaper;      // may be null: no hand-off
  std::string profilePath;             // the desktop colour's file
};

class SaverWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SaverWindow(SaverServices services);
  ~SaverWindow() override;

  // Loads, arranges and shows the first picture; the session then lives in
  // the window's events until input ends it.
  void start();

  // Draws inside a lock guard's window: input and the password come from
  // the guard, which holds the grabs and checks the password itself.
  void attachToGuard(std::unique_ptr<platform::guard::GuardClient> guard);

  // Draws inside another screen saver's window (running as its module): that
  // program handles input, the password and locking, so this window takes
  // no input, shows no box and never maps a window of its own.
  void attachToHost(std::uint32_t window);

  // Runs a session that asks for no password, though protection is on
  // (it cannot lock here, or the desktop's locker does); `notice`, when not
  // empty, stays on the screen to say so.
  void runWithoutLock(std::string notice);

  // Shows `notice` over the pictures for the whole session (what start-up
  // could not say in a box under the lock).
  void showNotice(std::string notice);

  // True once the window has unloaded (the session is over), which can
  // happen inside start() already, before any event loop runs.
  bool ended() const { return unloaded_; }

  // For tests and checks: mouse-move events counted since the last change.
  int moveCount() const { return moves_.counted(); }
  // For tests and checks: the monitors that show pictures.
  int monitorCount() const { return static_cast<int>(monitors_.size()); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void closeEvent(QCloseEvent*) override;

 private:
  // One monitor's share of the window: its own kept image, prepared
  // picture, transition and history.
  struct Monitor {
    QRect area;                // inside the window, in logical pixels
    QSize pixels;              // its size in device pixels: pictures are fitted to it
    qreal ratio = 1.0;         // device pixels per logical pixel
    QImage target;             // the kept image, repainted from
    imaging::Picbuf working;   // a prepared picture waiting to be painted
    queue::QueueEntry entry;   // that picture's entry (origin, tiling, sound)
    int slot = 0;              // and its slot, for the history
    PaintPlan plan;
    qvo::Transition transition;
    bool animating = false;
    PictureHistory history;
  };
  // Which pictures a change brings.
  enum class Step { Timer, Next, Previous };

  void arrange();
  void layoutMonitors();
  void monitorsChanged();
  void watchScreens();
  void paintBackdrop(Monitor& m, QScreen* screen);
  void showFirstImage();
  void changeTick();
  // One change; false when it was held off before it began.
  bool changeNow(Step step = Step::Timer);
  void stopChangingTick();
  // Prepares the pictures of one change; -1 when at least one monitor has one.
  Int16 prepareRound(Step step);
  bool prepareFor(Monitor& m, int slot);
  bool anyPrepared() const;
  void clearPrepared();
  void paintImage();
  void frameStep();
  void finishTransitionsAtOnce();
  void finishPaint();
  void startChangeTimer();
  void resumeAfterRefusal(bool swallowNext);
  void input();
  // A slideshow key, when the setting is on: true when the key was used.
  bool slideshowKey(SlideshowKey key);
  void stepNow(Step step);
  void moved(int x, int y);
  void guardMessages();
  void hostGone();
  bool verifyPassword();
  bool readyToClose();
  void hideCursor();
  void showCursor();
  void grabInput();
  void releaseInput();
  QRect primaryArea() const;

  SaverServices svc_;
  imaging::ImageWorkFlags work_;
  imaging::Picbuf scratch_, wallpaperBuf_;
  std::vector<std::unique_ptr<Monitor>> monitors_;  // the primary one first
  UnitRandom random_;
  QTimer changeTimer_, closeRetry_, stopChanging_, frameTimer_;
  std::unique_ptr<platform::HostWatch> hostWatch_;  // a module's host window

  bool choosing_ = false;
  bool painting_ = false;
  bool checkingPassword_ = false;
  bool changeUnderway_ = false;
  bool changesStopped_ = false;
  bool longInterval_ = false;
  bool paused_ = false;           // Space stopped the changes
  bool relayoutPending_ = false;  // the monitors changed during a change
  std::optional<Step> pendingStep_;  // a slideshow key that came during a change
  int tickCount_ = 0;
  MoveRule moves_;
  int minutesShown_ = 0;
  int closeTries_ = 0;
  bool passwordOk_ = false;
  bool swallowNextInput_ = false;
  bool wallpaperPending_ = false;
  Int16 wallpaperX_ = 0, wallpaperY_ = 0;
  Flag16 wallpaperTiled_ = 0;
  bool closing_ = false;
  bool unloaded_ = false;
  std::uint32_t seed_ = 1;
  std::unique_ptr<platform::guard::GuardClient> guard_;
  std::unique_ptr<QSocketNotifier> guardNotifier_;
  int typed_ = 0;  // characters typed into the guard's password entry
  bool wrongPassword_ = false;  // the last try was refused; the prompt says so
  bool module_ = false;  // drawing for another screen saver
  bool noLock_ = false;  // protection is on, but this session does not lock
  QString notice_;       // shown over the pictures for the whole session (lines)
};

inline constexpr const char* kEmptyQueueMessage = "There are no files in the Lumadex32 queue.  Screen saver can't run.";

}  // namespace lumadex::saver
