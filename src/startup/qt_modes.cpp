// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/qt_modes.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "common/start_marks.h"
#include "config/ui/config_window.h"
#include "platform/detached_process.h"
#include "platform/help_viewer.h"
#include "platform/password.h"
#include "platform/x11_windows.h"
#include "queue/paths.h"
#include "platform/file_store.h"
#include "platform/guard/guard_client.h"
#include "platform/password_dialogs.h"
#include "platform/run_command.h"
#include "platform/session_lock.h"
#include "platform/sound.h"
#include "platform/wallpaper.h"
#include "saver/sync_at_start.h"
#include "saver/ui/preview_window.h"
#include "saver/ui/saver_window.h"
#include "startup/protection.h"

namespace lumadex::startup {

int QtModeRunner::runConfigure() {
  platform::HelpHolder help(state_.env.installPath + "/help");
  imaging::ImageWorkFlags work;
  config::CloseTries closeTries;
  // The sound chooser plays sounds through the same output as the saver.
  std::unique_ptr<platform::AsyncSoundPlayer> sound = platform::MakeSystemSoundPlayer();
  config::ui::ConfigWindowServices services{
      state_.env, state_.settings, state_.queue, work, closeTries, reg_, boxes_, profilePath_,
      [](const std::string& title) { return platform::X11WindowTitled(title); },
      // The live preview is this program again in its "/W" mode, drawing into
      // the pane; it ends by itself when the pane goes.
      [](unsigned long pane) {
        platform::StartDetached({platform::ProgramPath(), "/w" + std::to_string(pane)}, platform::StartPriority::Idle);
      },
      [](const std::vector<std::string>& argv) { platform::StartDetached(argv); },
      [](const std::string& path) { return queue::FileExists(path) == -1; },
      &help};
  services.sound = sound.get();
  config::ui::ConfigWindow window(services);
  window.load();
  QObject::connect(&window, &config::ui::ConfigWindow::closed, qApp, &QApplication::quit, Qt::QueuedConnection);
  window.show();
  return QApplication::exec();
}
std::optional<int> QtModeRunner::lockBeforeQueue() { return decideProtection(); }

std::optional<int> QtModeRunner::decideProtection() {
  if (decided_ || moduleWindow_ != 0) return std::nullopt;  // another screen saver does the locking
  decided_ = true;
  guard_ = platform::guard::GuardClient::fromEnvironment();
  // Started by a guard that is gone already: there is nothing to draw for.
  if (guard_) return guard_->connected() ? std::nullopt : std::optional<int>(0);
  // A protected session runs under the lock guard, which holds the grabs
  // and keeps the screen covered even if this process dies; it starts this
  // program again as its drawing process. It locks before the queue is
  // read, so that a queue that is missing, empty, busy or damaged can never
  // leave the screen unlocked: the drawer says so on the locked screen.
  // Where this cannot lock, the session runs without a lock and says so.
  settings::SettingsSource src{reg_, profilePath_};
  settings::LoadSaverSettings(src, state_.env, state_.settings);
  const bool on = state_.env.osPlatform != 2 && state_.settings.usePassword != 0;
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  platform::ScreenSaverPassword password(reg_, platform::PasswordCopyPath());
  plan_ = PlanProtection(on, on && password.isSet(), IsWaylandSession(env), [&] {
    return platform::LockDesktopSession(env("XDG_SESSION_ID"), kLockConfirmWait) == platform::SessionLock::Locked;
  });
  switch (plan_.way) {
    case LockWay::Guard:
      // The guard checks typed passwords against the copy of the hash when
      // the store cannot give it; the copy follows the store here.
      password.refreshCopy();
      return execGuard();
    case LockWay::DesktopLocker:
      std::cerr << "lumadex32: this is a Wayland session; the desktop's screen locker has locked it, "
                   "and the screen saver runs in front of it without a lock of its own\n";
      break;
    case LockWay::NotLocked:
      std::cerr << "lumadex32: " << plan_.notice << '\n';
      break;
    case LockWay::None:
      break;
  }
  return std::nullopt;
}

int QtModeRunner::runSaver() {
  if (moduleWindow_ != 0) {
    // Another screen saver runs us in its window and does the locking.
    saver::SaverWindow window(saver::SessionServices{
        {state_.env, state_.settings, state_.queue}, reg_, boxes_, nullptr, nullptr, profilePath_, {}});
    window.attachToHost(moduleWindow_);
    window.start();
    if (window.ended()) return 0;
    return QApplication::exec();
  }
  if (std::optional<int> status = decideProtection()) return *status;
  std::unique_ptr<platform::guard::GuardClient> guard = std::move(guard_);
  const ProtectionPlan plan = plan_;
  StartMark("protection");
  if (auto follow = saver::FoldersToSyncAtStart(reg_, state_.env, state_.settings))
    saver::StartSyncInBackground(state_.env, *follow, state_.settings.defaultOriginX, state_.settings.defaultOriginY);
  std::unique_ptr<platform::SoundPlayer> sound = platform::MakeSystemSoundPlayer();
  platform::WallpaperOptions options;
  options.screenWidth = state_.env.screenWidthPx;
  options.screenHeight = state_.env.screenHeightPx;
  const Int32 c = state_.settings.desktopColor;  // red in the low byte
  options.background = (static_cast<std::uint32_t>(c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  platform::SystemWallpaper wallpaper(reg_, state_.env.wallpaperBitmapPath, options);
  StartMark("sound-wallpaper");
  saver::SaverWindow window(saver::SessionServices{
      {state_.env, state_.settings, state_.queue}, reg_, boxes_, sound.get(), &wallpaper, profilePath_, {}});
  if (guard) {
    window.attachToGuard(std::move(guard));
    // What went wrong on the way (the queue's file errors) is shown on the
    // locked screen; a box would sit unseen beneath the cover.
    std::string notice;
    for (const std::string& m : held_ ? *held_ : std::vector<std::string>{}) notice += (notice.empty() ? "" : "\n") + m;
    if (!notice.empty()) window.showNotice(notice);
  }
  if (plan.way == LockWay::DesktopLocker || plan.way == LockWay::NotLocked) window.runWithoutLock(plan.notice);
  window.start();
  // An empty queue ends the session inside start(), before the event loop
  // runs: the loop would never see the exit.
  if (window.ended()) return 0;
  return QApplication::exec();
}

int QtModeRunner::runPreview() {
  saver::PreviewWindow window({state_.env, state_.settings, state_.queue}, reg_, boxes_, profilePath_);
  if (!window.start()) return 0;  // no such host window: nothing to draw into
  return QApplication::exec();
}

int QtModeRunner::execGuard() {
  const std::string self = platform::ProgramPath();
  if (self.empty()) return 1;
  std::string guardPath = platform::ProgramDir() + "/lumadex32-guard";
  if (::access(guardPath.c_str(), X_OK) != 0) guardPath = guardBinary_;
  const Int32 c = state_.settings.backgroundColor;
  char background[32];
  std::snprintf(background, sizeof background, "--background=%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  ::execl(guardPath.c_str(), "lumadex32-guard", background, "--", self.c_str(), "/S", static_cast<char*>(nullptr));
  std::cerr << "lumadex32: the lock guard " << guardPath << " could not be started; a password-protected "
            << "screen saver does not run without it.\n";
  return 1;
}

int QtModeRunner::runChangePassword() {
  platform::ScreenSaverPassword password(reg_, platform::PasswordCopyPath());
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  // In a Wayland session the user learns what protection can do there,
  // when it is on and when it is switched on.
  const bool wayland = IsWaylandSession(env);
  const bool wasOn = password.protectionOn();
  if (wayland && wasOn) {
    std::cerr << "lumadex32: " << kWaylandProtectionNote << '\n';
    boxes_.message(kWaylandProtectionNote);
  }
  platform::PasswordChangeDialog dialog(password, boxes_);
  platform::SetTransientOwner(&dialog, static_cast<std::uint32_t>(state_.env.hostWindow));
  dialog.exec();
  if (wayland && !wasOn && password.protectionOn()) {
    std::cerr << "lumadex32: " << kWaylandProtectionNote << '\n';
    boxes_.message(kWaylandProtectionNote);
  }
  return 0;
}

}  // namespace lumadex::startup
