// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/qt_modes.h"

#include <iostream>

#include "platform/password.h"
#include "platform/password_dialogs.h"

namespace lumadex::startup {

int QtModeRunner::notYetAvailable(const char* what, bool showBox) {
  std::string text = std::string("The ") + what + " is not part of this version of Lumadex32 yet.";
  std::cerr << "lumadex32: " << text << '\n';
  if (showBox) boxes_.message(text);
  return 2;
}

int QtModeRunner::runConfigure() { return notYetAvailable("configuration window", true); }
int QtModeRunner::runSaver() { return notYetAvailable("full-screen saver", true); }
int QtModeRunner::runPreview() { return notYetAvailable("hosted preview", false); }

int QtModeRunner::runChangePassword() {
  platform::ScreenSaverPassword password(reg_);
  platform::PasswordChangeDialog dialog(password, boxes_);
  platform::SetTransientOwner(&dialog, static_cast<std::uint32_t>(state_.env.hostWindow));
  dialog.exec();
  return 0;
}

}  // namespace lumadex::startup
