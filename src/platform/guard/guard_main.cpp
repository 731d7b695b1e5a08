// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// lumadex32-guard: holds the screen of a password-protected saver session.
//
// A process that holds X grabs loses them when it dies, so a saver that
// crashed while it locks would show the desktop. The guard is small (X11,
// libsodium, libc; no image code) and does only this: it covers the screen,
// holds the keyboard and pointer, starts the drawing process in a child of
// its window, passes it the input, and takes and checks the password when
// the drawer asks. When the drawer dies it is started again while the
// screen stays covered.
//
// Only the right password ends the session. SIGTERM, SIGINT, SIGHUP, SIGQUIT,
// SIGUSR1/2, SIGALRM and the terminal stop signals are blocked and ignored.
// SIGKILL and SIGSTOP cannot be caught: whoever may send them to the guard
// (the user's own processes, or root) can unlock the session anyway.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_store.h"
#include "platform/guard/guard_options.h"
#include "platform/guard/guard_session.h"
#include "platform/password.h"
#include "platform/registry.h"
#include "platform/std_descriptors.h"

namespace lumadex::platform::guard {
namespace {

// How long after its start the guard keeps trying to grab keyboard and
// pointer before it gives up (another program may be letting go of them).
constexpr std::chrono::milliseconds kGrabPatience{1000};

void fail(const std::string& why) {
  std::fprintf(stderr, "lumadex32-guard: %s; the protected saver does not start\n", why.c_str());
}

// Keeps the typed password out of core files and away from debuggers of the
// same user. (Not inherited: the drawer is dumpable again after exec.)
void hardenProcess() { prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

// Blocks the signals that would end the guard and reads them, with SIGCHLD,
// from a descriptor instead. -1 on failure.
int blockSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTSTP, SIGTTIN, SIGTTOU,
                  SIGPIPE, SIGCHLD})
    sigaddset(&set, sig);
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
  return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

// Checks a typed password against the per-user store as it is on disk now.
bool verifyWithStore(std::string_view password) {
  FileRegistryStore user(UserStorePath(), "HKEY_CURRENT_USER");
  MemoryRegistryStore machine;
  Registry reg{user, machine};
  return ScreenSaverPassword(reg, PasswordCopyPath()).verify(password);
}

int runGuard(const GuardOptions& opt, std::chrono::steady_clock::time_point started) {
  hardenProcess();
  int signalFd = blockSignals();
  if (signalFd < 0) {
    fail("could not take over the signals");
    return kExitCannotLock;
  }
  PasswordEntry entry(verifyWithStore, WrongAnswerDelay);
  if (!entry.usable()) {
    fail("no locked memory for the password");
    return kExitCannotLock;
  }
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    fail("cannot connect to the X display");
    return kExitCannotLock;
  }
  int status = kExitCannotLock;
  {
    KeyText keys;
    LockWindow lock(c, screen);
    // The grabs come first, so that the time spent on the rest does not eat
    // into the patience.
    if (!lock.create(opt.background)) {
      fail("the X server has no such screen");
    } else if (GrabOutcome g = lock.grab(started + kGrabPatience); g != GrabOutcome::Held) {
      fail("cannot lock the screen: " + GrabMessage(g));
    } else if (!keys.load(c)) {
      fail("the X server has no keyboard map (XKB) to type the password with");
    } else {
      lock.ownSelection();
      DrawerProcess drawer(opt.drawer, lock.window());
      GuardSession session(c, lock, keys, entry, drawer, signalFd);
      status = session.run();
    }
  }
  xcb_disconnect(c);
  close(signalFd);
  return status;
}

}  // namespace
}  // namespace lumadex::platform::guard

int main(int argc, char** argv) {
  using namespace lumadex::platform::guard;
  lumadex::platform::KeepStandardDescriptorsOpen();
  auto started = std::chrono::steady_clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedOptions p = ParseGuardOptions(args);
  if (!p.ok()) {
    std::fprintf(stderr, "lumadex32-guard: %s\nusage: lumadex32-guard [--background=RRGGBB] -- DRAWER [ARGS...]\n",
                 p.error.c_str());
    return kExitUsage;
  }
  return runGuard(p.options, started);
}
