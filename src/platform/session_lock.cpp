// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session_lock.h"

#include <thread>

#include "platform/run_command.h"

namespace lumadex::platform {

// The hint is checked at least once even when confirmWait is zero. Each check may take up to 2s,
// so the whole wait can run past confirmWait.
SessionLock LockDesktopSession(const std::string& sessionId, std::chrono::milliseconds confirmWait) {
  using namespace std::chrono_literals;
  std::vector<std::string> lock = {"loginctl", "lock-session"};
  if (!sessionId.empty()) lock.push_back(sessionId);
  if (!RunCommand(lock, 5s).succeeded()) return SessionLock::Refused;
  // "self" names the caller's own session where no id is known.
  const std::vector<std::string> hint = {"loginctl", "show-session", sessionId.empty() ? "self" : sessionId,
                                         "--property=LockedHint", "--value"};
  const auto until = std::chrono::steady_clock::now() + confirmWait;
  for (;;) {
    CommandResult r = RunCommand(hint, 2s, true);
    // A prefix match accepts "yes" followed by a newline.
    if (r.succeeded() && r.output.rfind("yes", 0) == 0) return SessionLock::Locked;
    if (std::chrono::steady_clock::now() >= until) return SessionLock::NotConfirmed;
    // Checks are spaced 100ms apart.
    std::this_thread::sleep_for(100ms);
  }
}

}  // namespace lumadex::platform
