// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/qt_modes.h"

#include <QApplication>

#include <iostream>

#include "platform/password.h"
#include "platform/password_dialogs.h"
#include "platform/sound.h"
#include "platform/wallpaper.h"
#include "saver/ui/saver_window.h"

namespace lumadex::startup {

int QtModeRunner::notYetAvailable(const char* what, bool showBox) {
  std::string text = std::string("The ") + what + " is not part of this version of Lumadex32 yet.";
  std::cerr << "lumadex32: " << text << '\n';
  if (showBox) boxes_.message(text);
  return 2;
}

int QtModeRunner::runConfigure() { return notYetAvailable("configuration window", true); }
int QtModeRunner::runSaver() {
  std::unique_ptr<platform::SoundPlayer> sound = platform::MakeSystemSoundPlayer();
  platform::WallpaperOptions options;
  const Int32 c = state_.settings.desktopColor;  // red in the low byte
  options.background = (static_cast<std::uint32_t>(c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  platform::SystemWallpaper wallpaper(reg_, state_.env.wallpaperBitmapPath, options);
  saver::SaverWindow window(saver::SaverServices{state_, reg_, boxes_, sound.get(), &wallpaper, profilePath_});
  window.start();
  return QApplication::exec();
}
int QtModeRunner::runPreview() { return notYetAvailable("hosted preview", false); }

int QtModeRunner::runChangePassword() {
  platform::ScreenSaverPassword password(reg_);
  platform::PasswordChangeDialog dialog(password, boxes_);
  platform::SetTransientOwner(&dialog, static_cast<std::uint32_t>(state_.env.hostWindow));
  dialog.exec();
  return 0;
}

}  // namespace lumadex::startup
