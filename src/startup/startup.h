// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Start-up: every run of the program goes through Main, which refuses second
// copies where they would disturb the first, gathers the environment, reads
// the command-line switch, resolves the current queue, loads the settings and
// hands control to exactly one run mode.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/environment.h"
#include "platform/dialogs.h"
#include "platform/registry.h"
#include "platform/system_facts.h"
#include "queue/state.h"
#include "settings/settings.h"

namespace lumadex::startup {

// A failure of a start-up step, with its error number. Number 367 (a support
// file missing or not properly installed) is fatal; every other one skips
// the step that raised it.
struct StartupFailure {
  int number;
};
inline constexpr int kMissingSupportFile = 367;

// Top-level windows of the display, looked up by exact caption.
class WindowDirectory {
 public:
  virtual ~WindowDirectory() = default;
  // True when no top-level window has exactly this caption.
  virtual bool noWindowTitled(const std::string& title) = 0;
  // True when a full-screen saver of ours runs on this display and start-up
  // must stop at once.
  virtual bool saverDesktopBusy() = 0;
};

// The run modes, as the window code provides them. Each returns the
// program's exit status once its window is gone.
class ModeRunner {
 public:
  virtual ~ModeRunner() = default;
  virtual int runConfigure() = 0;
  virtual int runSaver() = 0;
  virtual int runChangePassword() = 0;
  virtual int runPreview() = 0;  // DisplayPreview and PanePreview
  // Called for the saver before its queue is read: a saver that must lock
  // locks here, whatever the queue turns out to hold. An exit status ends
  // start-up; nothing goes on to read the queue and run the saver.
  virtual std::optional<int> lockBeforeQueue() { return std::nullopt; }
};

// The queue that the non-configuration modes open before any window; the
// queue store provides it. Returns whether the queue could be opened.
using QueueOpener = std::function<bool()>;

struct StartupServices {
  const platform::Registry& registry;
  platform::DisplayInfo& display;
  WindowDirectory& windows;
  platform::Dialogs& dialogs;
  ModeRunner& modes;
  // Environment variables (tests give their own).
  std::function<std::string(const char*)> getenv;
  std::string profilePath;  // the initialisation file with the desktop colour
  QueueOpener openQueue;    // may be empty while no queue store is wired
  // Overrides the display's colour depth when set to a positive number.
  int colorDepthOverride = 0;
  // The system version (tests give other systems').
  std::function<platform::OsVersionInfo()> osVersion = platform::ReadOsVersion;
};

// The state Main fills in, owned by the caller.
struct ProgramState {
  Environment env;
  settings::SettingsValues settings;
  queue::QueueState queue;
};

// The program's start-up. `commandLine` is the whole command line after the
// program name (arguments joined with single blanks). Returns the exit status.
int Main(const std::string& commandLine, StartupServices& services, ProgramState& state);

// The window id that follows a two-character switch: the leading decimal
// number of the rest (blanks skipped), rounded to 32 bits; 0 when none.
// The "0x..." form that X tools print is accepted as well.
Int32 ParseHostWindow(const std::string& commandLine);

// The run mode for the first two characters of the command line.
RunMode ModeForSwitch(const std::string& commandLine);

// The messages start-up can show.
inline constexpr const char* kMissingInstallMessage =
    "Lumadex32 cannot find the path where its support files are installed.  You will need to rerun "
    "the program setup.  The screen saver cannot run until you do.";
inline constexpr const char* kTooOldMessage =
    "This program requires Win95 or WinNT 3.51 or greater.  Program cannot run.";
inline constexpr const char* kSupportFilesMessage =
    "Ostrel32 cannot run.  One or more of the support files is either not present or not properly "
    "installed.  Please refer to the README file or to the help file for details on what to do to "
    "properly setup this program.";

// The list of support files the install step records beside them.
inline constexpr const char* kSupportManifest = "support.lst";

// Checks that the support folder holds its manifest and every file the
// manifest names; throws StartupFailure{367} otherwise.
void RequireSupportFiles(const std::string& installPath);

}  // namespace lumadex::startup
