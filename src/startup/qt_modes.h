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
  QtModeRunner(ProgramState& state, const platform::Registry& reg, platform::Dialogs& boxes, std::string profilePath)
      : state_(state), reg_(reg), boxes_(boxes), profilePath_(std::move(profilePath)) {}
  int runConfigure() override;
  int runSaver() override;
  int runChangePassword() override;
  int runPreview() override;

 private:
  int notYetAvailable(const char* what, bool showBox);
  // Replaces this process with the lock guard, which runs the saver again
  // under its grabs. Returns only when that fails.
  int execGuard();
  ProgramState& state_;
  const platform::Registry& reg_;
  platform::Dialogs& boxes_;
  std::string profilePath_;
 public:
  // The guard in the build tree, for an uninstalled build.
  std::string guardBinary_;
};

}  // namespace lumadex::startup
