// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/protection.h"

namespace lumadex::startup {

bool IsWaylandSession(const std::function<std::string(const char*)>& getenv) {
  if (!getenv) return false;
  if (!getenv("WAYLAND_DISPLAY").empty()) return true;
  std::string type = getenv("XDG_SESSION_TYPE");
  // Only ASCII capitals are lowered, so "Wayland" or "WAYLAND" in XDG_SESSION_TYPE also count.
  for (char& c : type) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return type == "wayland";
}

ProtectionPlan PlanProtection(bool protectionOn, bool passwordSet, bool wayland,
                              const std::function<bool()>& askDesktopLocker) {
  // The checks run in this order, so the locker is asked only with protection on, a password set
  // and a Wayland session; protection off gives LockWay::None with no notice.
  if (!protectionOn) return {};
  if (!passwordSet) return {LockWay::NotLocked, kNoPasswordNotice};
  if (!wayland) return {LockWay::Guard, {}};
  // An empty callback, or a locker that does not confirm, falls through to NotLocked.
  if (askDesktopLocker && askDesktopLocker()) return {LockWay::DesktopLocker, {}};
  return {LockWay::NotLocked, kNoLockerNotice};
}

}  // namespace lumadex::startup
