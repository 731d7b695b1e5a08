// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dialogs.h"
#include "platform/registry.h"
#include "startup/startup.h"

namespace lumadex::startup {

// The run modes over Qt windows.
class QtModeRunner : public ModeRunner {
 public:
  // `guardBinary` is the lock guard to fall back on when none sits beside
  // the program (an uninstalled build).
  QtModeRunner(ProgramState& state, const platform::Registry& reg, platform::Dialogs& boxes, std::string profilePath,
               std::string guardBinary)
      : state_(state),
        reg_(reg),
        boxes_(boxes),
        profilePath_(std::move(profilePath)),
        guardBinary_(std::move(guardBinary)) {}
  int runConfigure() override;
  int runSaver() override;
  int runChangePassword() override;
  int runPreview() override;
  // Runs the saver as another screen saver's module, drawing in `window`.
  void setModuleWindow(std::uint32_t window) { moduleWindow_ = window; }

 private:
  // Replaces this process with the lock guard, which runs the saver again
  // under its grabs. Returns only when that fails.
  int execGuard();
  ProgramState& state_;
  const platform::Registry& reg_;
  platform::Dialogs& boxes_;
  std::string profilePath_;
  std::string guardBinary_;
  std::uint32_t moduleWindow_ = 0;
};

}  // namespace lumadex::startup
