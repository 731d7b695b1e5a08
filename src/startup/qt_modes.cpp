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
#include "platform/sound.h"
#include "platform/wallpaper.h"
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
int QtModeRunner::runSaver() {
  if (moduleWindow_ != 0) {
    // Another screen saver runs us in its window and does the locking.
    saver::SaverWindow window(saver::SaverServices{state_, reg_, boxes_, nullptr, nullptr, profilePath_});
    window.attachToHost(moduleWindow_);
    window.start();
    if (window.ended()) return 0;
    return QApplication::exec();
  }
  auto guard = platform::guard::GuardClient::fromEnvironment();
  // Started by a guard that is gone already: there is nothing to draw for.
  if (guard && !guard->connected()) return 0;
  ProtectionPlan plan;
  if (!guard) {
    // A protected session runs under the lock guard, which holds the grabs
    // and keeps the screen covered even if this process dies; it starts this
    // program again as its drawing process. Where that cannot lock, the
    // session runs without a lock and says so.
    settings::SettingsSource src{reg_, profilePath_};
    settings::LoadSaverSettings(src, state_.env, state_.settings);
    const bool on = state_.env.osPlatform != 2 && state_.settings.usePassword != 0;
    auto env = [](const char* name) {
      const char* v = std::getenv(name);
      return std::string(v ? v : "");
    };
    plan = PlanProtection(on, on && platform::ScreenSaverPassword(reg_).isSet(), IsWaylandSession(env), [] {
      return platform::RunCommand({"loginctl", "lock-session"}, std::chrono::seconds(5)).succeeded();
    });
    switch (plan.way) {
      case LockWay::Guard:
        // Under the guard's cover a message could be neither seen nor
        // answered, so an empty queue is said here, before locking.
        if (state_.queue.header.count <= 0) {
          boxes_.message(saver::kEmptyQueueMessage);
          return 0;
        }
        return execGuard();
      case LockWay::DesktopLocker:
        std::cerr << "lumadex32: this is a Wayland session; the desktop's screen locker was asked to lock it, "
                     "and the screen saver runs without a lock of its own\n";
        break;
      case LockWay::NotLocked:
        std::cerr << "lumadex32: " << plan.notice << '\n';
        break;
      case LockWay::None:
        break;
    }
  }
  StartMark("protection");
  std::unique_ptr<platform::SoundPlayer> sound = platform::MakeSystemSoundPlayer();
  platform::WallpaperOptions options;
  options.screenWidth = state_.env.screenWidthPx;
  options.screenHeight = state_.env.screenHeightPx;
  const Int32 c = state_.settings.desktopColor;  // red in the low byte
  options.background = (static_cast<std::uint32_t>(c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  platform::SystemWallpaper wallpaper(reg_, state_.env.wallpaperBitmapPath, options);
  StartMark("sound-wallpaper");
  saver::SaverWindow window(saver::SaverServices{state_, reg_, boxes_, sound.get(), &wallpaper, profilePath_});
  if (guard) window.attachToGuard(std::move(guard));
  if (plan.way == LockWay::DesktopLocker || plan.way == LockWay::NotLocked) window.runWithoutLock(plan.notice);
  window.start();
  // An empty queue ends the session inside start(), before the event loop
  // runs: the loop would never see the exit.
  if (window.ended()) return 0;
  return QApplication::exec();
}

int QtModeRunner::runPreview() {
  saver::PreviewWindow window(state_, reg_, boxes_, profilePath_);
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
  platform::ScreenSaverPassword password(reg_);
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
