// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/guard/guard_client.h"
#include "platform/registry.h"
#include "startup/protection.h"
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
  std::optional<int> lockBeforeQueue() override;
  // Runs the saver as another screen saver's module, drawing in `window`.
  void setModuleWindow(std::uint32_t window) { moduleWindow_ = window; }
  // The messages start-up held back instead of showing them (the drawing
  // process of a locked session): the saver shows them on its screen.
  void setHeldMessages(const std::vector<std::string>* messages) { held_ = messages; }

 private:
  // Replaces this process with the lock guard, which runs the saver again
  // under its grabs. Returns only when that fails.
  int execGuard();
  // Decides, once, how a saver session is protected: a drawer joins its
  // guard; a protected session on X becomes the guard (and never returns
  // here). An exit status when start-up must end.
  std::optional<int> decideProtection();
  ProgramState& state_;
  const platform::Registry& reg_;
  platform::Dialogs& boxes_;
  std::string profilePath_;
  std::string guardBinary_;
  std::uint32_t moduleWindow_ = 0;
  const std::vector<std::string>* held_ = nullptr;
  bool decided_ = false;
  ProtectionPlan plan_;
  std::unique_ptr<platform::guard::GuardClient> guard_;
};

}  // namespace lumadex::startup
