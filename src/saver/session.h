// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A saver session's rules without its window: the first picture, when the
// pictures change and which come on each monitor, the slideshow keys, when
// input ends the session, the lock guard's messages, the password and the
// close. The Qt window implements SessionView and forwards its events and
// timer ticks here; tests drive this class with a recording view, a clock
// of their own (they call the ticks) and no display.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/picbuf.h"
#include "imaging/work_flags.h"
#include "platform/dialogs.h"
#include "platform/guard/guard_protocol.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/wallpaper.h"
#include "saver/effect_choice.h"
#include "saver/move_rule.h"
#include "saver/session_state.h"
#include "saver/session_view.h"
#include "saver/slideshow_keys.h"

namespace lumadex::saver {

struct SessionServices {
  SessionState state;
  const platform::Registry& registry;
  platform::Dialogs& boxes;
  platform::SoundPlayer* sound;    // may be null: silent
  platform::Wallpaper* wallpaper;  // may be null: no hand-off
  std::string profilePath;         // the desktop colour's file
  // Lets pending events run during a long preparation (input may end it).
  std::function<void()> letEventsRun;
};

// How the session runs.
enum class SessionKind {
  Alone,     // full screen, its own grabs and password dialog
  Guarded,   // inside the lock guard's window; the guard checks the password
  Module,    // inside another screen saver's window; that program does input
};

// Which pictures a change brings.
enum class ChangeStep { Timer, Next, Previous };

inline constexpr const char* kEmptyQueueMessage = "There are no files in the Lumadex32 queue.  Screen saver can't run.";

class Session {
 public:
  static constexpr int kCloseRetryMs = 250;
  static constexpr int kMaxCloseTries = 25;
  static constexpr int kStopChangingMs = 60000;

  // `random` draws the effects and the random order; `seed` is the first
  // painters' seed.
  Session(SessionServices services, SessionView& view, UnitRandom random, std::uint32_t seed);

  void setKind(SessionKind kind) { kind_ = kind; }
  SessionKind kind() const { return kind_; }
  // Protection is on but this session does not lock; `notice` says so.
  void runWithoutLock(std::string notice);
  // Shown over the pictures for the whole session.
  void showNotice(std::string notice) { notice_ = std::move(notice); }

  // Loads: the settings, the monitors, the timers and the first picture.
  // The pointer is at (x, y).
  void start(int pointerX, int pointerY);

  // Timer ticks.
  void changeTick();
  void stopChangingTick();
  void closeRetryTick();
  // The monitors came, went or changed size.
  void monitorsChanged();
  // The transitions of a change have all ended.
  void transitionsDone();
  // The transitions were finished at once because the session ends.
  void transitionsBrokenOff();

  // Input. A key or a button.
  void input();
  // A pointer move to (x, y) on the screen.
  void moved(int x, int y);
  // A slideshow key, when the setting is on: true when the key was used.
  bool slideshowKey(SlideshowKey key);
  // What the lock guard sent; `connected` is false once it has gone.
  void guardMessages(const std::vector<platform::guard::Message>& messages, bool connected);
  // The host's window went: the session ends at once, with no close.
  void hostGone();

  // The window is asked to close: true when it may (the session is over).
  bool closeRequested();

  // What the window shows.
  bool ended() const { return unloaded_; }
  bool stopRequested() const { return work_.stopRequested; }
  // The guard's prompt is up: how many characters are typed, and whether
  // the last try was refused.
  bool promptShown() const { return kind_ == SessionKind::Guarded && checkingPassword_; }
  int typed() const { return typed_; }
  bool wrongPassword() const { return wrongPassword_; }
  const std::string& notice() const { return notice_; }
  int moveCount() const { return moves_.counted(); }
  const settings::SettingsValues& settings() const { return svc_.state.settings; }
  SessionState& state() { return svc_.state; }
  imaging::ImageWorkFlags& work() { return work_; }

 private:
  void firstImage();
  bool loadWallpaperFirst(MonitorWork& primary);
  bool changeNow(ChangeStep step = ChangeStep::Timer);
  // Prepares the pictures of one change; -1 when at least one monitor has one.
  Int16 prepareRound(ChangeStep step);
  bool prepareFor(MonitorWork& m, int slot);
  bool anyPrepared();
  void clearPrepared();
  void paintImage();
  void finishPaint();
  // Writes the wallpaper copy of the last picture painted, when one waits.
  void writeWallpaperFile();
  void startChangeTimer();
  void stepNow(ChangeStep step);
  void resumeAfterRefusal(bool swallowNext);
  bool readyToClose();
  // A close that input asked for while pictures were being prepared waited
  // for the preparation; once input has broken it off, the close is done
  // at once instead of at the next retry tick.
  void closeHeldOff();
  bool busy() const { return painting_ || changeUnderway_ || choosing_; }

  SessionServices svc_;
  SessionView& view_;
  imaging::ImageWorkFlags work_;
  imaging::Picbuf scratch_, wallpaperBuf_;
  UnitRandom random_;
  std::uint32_t seed_;
  SessionKind kind_ = SessionKind::Alone;
  bool noLock_ = false;
  std::string notice_;

  int changeMs_ = 1000;
  bool longInterval_ = false;
  int tickCount_ = 0;
  bool choosing_ = false;
  bool painting_ = false;
  bool changeUnderway_ = false;
  bool changesStopped_ = false;
  int minutesShown_ = 0;
  bool paused_ = false;              // Space stopped the changes
  bool relayoutPending_ = false;     // the monitors changed during a change
  std::optional<ChangeStep> pendingStep_;  // a slideshow key that came during a change

  MoveRule moves_;
  bool swallowNextInput_ = false;
  bool checkingPassword_ = false;
  bool passwordOk_ = false;
  int typed_ = 0;                // characters typed into the guard's password entry
  bool wrongPassword_ = false;   // the last try was refused; the prompt says so
  int closeTries_ = 0;

  bool wallpaperPending_ = false;
  Int16 wallpaperX_ = 0, wallpaperY_ = 0;
  Flag16 wallpaperTiled_ = 0;
  bool unloaded_ = false;
};

}  // namespace lumadex::saver
