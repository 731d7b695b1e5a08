// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The session's input: what ends it, the slideshow keys, the lock guard's
// messages, the password and the close.
#include "saver/session.h"

namespace lumadex::saver {

void Session::input() {
  if (kind_ == SessionKind::Module || checkingPassword_) return;
  if (swallowNextInput_) {
    swallowNextInput_ = false;
    return;
  }
  work_.stopRequested = true;
  if (work_.saverWindowLoaded) view_.requestClose();
}

void Session::moved(int x, int y) {
  if (kind_ == SessionKind::Module || checkingPassword_) return;
  // Window systems send move events without any movement (when a window
  // appears under the pointer or takes a grab); a move of no distance is
  // not the user's, whichever way it came.
  if (!moves_.isMove(x, y)) return;
  if (swallowNextInput_) {
    swallowNextInput_ = false;
    return;
  }
  if (moves_.count(svc_.state.settings.mouseSensitivity)) input();
}

bool Session::slideshowKey(SlideshowKey key) {
  if (key == SlideshowKey::None || !isSet(svc_.state.settings.slideshowKeys) || kind_ == SessionKind::Module ||
      checkingPassword_ || work_.stopRequested || !work_.saverWindowLoaded)
    return false;
  if (key == SlideshowKey::Pause) {
    paused_ = !paused_;
    if (paused_) {
      view_.haltTimer(SessionTimer::Change);
    } else if (!busy()) {
      startChangeTimer();
    }
    return true;
  }
  stepNow(key == SlideshowKey::Next ? ChangeStep::Next : ChangeStep::Previous);
  return true;
}

void Session::guardMessages(const std::vector<platform::guard::Message>& messages, bool connected) {
  using platform::guard::MessageType;
  using platform::guard::PasswordOutcome;
  for (const platform::guard::Message& m : messages) {
    switch (m.type) {
      case MessageType::KeyPress:
        // The guard forwards every key; the slideshow keys are used here.
        if (slideshowKey(SlideshowKeyOfKeysym(m.keysym))) {
          view_.guardKeyTaken();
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
        view_.refresh();
        break;
      case MessageType::PasswordResult:
        typed_ = 0;
        switch (static_cast<PasswordOutcome>(m.detail)) {
          case PasswordOutcome::Accepted:
            passwordOk_ = true;
            checkingPassword_ = false;
            view_.requestClose();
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
        view_.refresh();
        break;
      case MessageType::Quit:
        passwordOk_ = true;
        view_.requestClose();
        break;
      default: break;
    }
  }
  if (!connected) {
    // The guard has gone (it is only ever done after the right password):
    // its window with it. Nothing is left to draw for.
    passwordOk_ = true;
    view_.requestClose();
  }
}

void Session::hostGone() {
  view_.haltTimer(SessionTimer::Change);
  view_.haltTimer(SessionTimer::CloseRetry);
  view_.haltTimer(SessionTimer::StopChanging);
  view_.dropTransitions();
  // A preparation under way breaks off at its next look at the flags.
  work_.stopRequested = true;
  work_.preparationAborted = true;
  work_.saverWindowLoaded = false;
  unloaded_ = true;
}

void Session::resumeAfterRefusal(bool swallowNext) {
  // The password was not given: the session goes on. The stop is taken
  // back; a picture that a broken-off change left half prepared is dropped,
  // and the change timer runs again unless a change or a transition under
  // way will start it when it ends.
  checkingPassword_ = false;
  work_.stopRequested = false;
  swallowNextInput_ = swallowNext;
  if (!busy()) {
    clearPrepared();
    startChangeTimer();
  }
  view_.refresh();
}

bool Session::readyToClose() {
  if (work_.callbackDepth <= 0 && !changeUnderway_ && !choosing_) return true;
  ++closeTries_;
  work_.stopRequested = true;
  if (closeTries_ < kMaxCloseTries) {
    view_.runTimer(SessionTimer::CloseRetry, kCloseRetryMs);
    return false;
  }
  return true;
}

void Session::closeRetryTick() {
  if (work_.saverWindowLoaded) view_.requestClose();
}

bool Session::closeRequested() {
  if (unloaded_) return true;
  // Query-unload: the password, where one is in use.
  if (kind_ == SessionKind::Guarded && !passwordOk_) {
    // Only the guard ends a protected session: it checks the password and
    // answers with a result; the close waits for it.
    if (!checkingPassword_ && view_.requestGuardPassword()) {
      checkingPassword_ = true;
      typed_ = 0;
      view_.refresh();
    }
    return false;
  }
  if (!(kind_ == SessionKind::Module || noLock_ || svc_.state.env.osPlatform == 2 ||
        svc_.state.settings.usePassword == 0 || passwordOk_)) {
    checkingPassword_ = true;
    if (view_.verifyPassword()) {
      passwordOk_ = true;
    } else {
      resumeAfterRefusal(true);  // the key that closed the dialog is not the next input
      return false;
    }
  }
  // Unload: the wallpaper once, then wait for image work. The screen is
  // given back first: the desktop's tools may take seconds, and the user
  // is waiting for the desktop, not for them.
  if (wallpaperPending_ && svc_.wallpaper) {
    view_.giveScreenBack();
    // A session that ends during a transition has not written the file yet.
    writeWallpaperFile();
    svc_.wallpaper->ApplyWallpaper(isSet(wallpaperTiled_), wallpaperX_, wallpaperY_);
    wallpaperPending_ = false;
  }
  if (!readyToClose()) return false;
  view_.dropTransitions();
  view_.haltTimer(SessionTimer::Change);
  clearPrepared();
  wallpaperBuf_.clear();
  checkingPassword_ = false;
  view_.releaseInput();
  view_.showCursor();
  work_.preparationAborted = true;
  work_.saverWindowLoaded = false;
  unloaded_ = true;
  return true;
}

}  // namespace lumadex::saver
