// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/startup.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>

#include "common/start_marks.h"
#include "common/text.h"
#include "platform/file_store.h"
#include "platform/system_facts.h"
#include "settings/queue_name.h"

namespace lumadex::startup {
namespace {

using platform::PathExists;

// Runs one start-up step. A failure skips the step, except the fatal
// missing-support-file failure, which goes on up to Main.
template <typename F>
bool runStep(F&& f) {
  try {
    f();
    return true;
  } catch (const StartupFailure& e) {
    if (e.number == kMissingSupportFile) throw;
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

std::string defaultTempFolder(const StartupServices& svc) {
  std::string t = svc.getenv ? svc.getenv("TMPDIR") : std::string();
  return t.empty() ? "/tmp" : t;
}

// $XDG_DATA_HOME/lumadex32, else ~/.local/share/lumadex32.
std::string userDataFolder(const StartupServices& svc) {
  std::string data = svc.getenv ? svc.getenv("XDG_DATA_HOME") : std::string();
  if (data.empty() || data[0] != '/') {
    std::string home = svc.getenv ? svc.getenv("HOME") : std::string();
    data = stripTrailingSlashes(home.empty() ? "/" : home) + "/.local/share";
  }
  return stripTrailingSlashes(data) + "/lumadex32";
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

RunMode ModeForSwitch(const std::string& commandLine) {
  std::string sw = upperAscii(commandLine.substr(0, 2));
  if (sw.empty() || sw == "/C") return RunMode::Configure;
  if (sw == "/S") return RunMode::Saver;
  if (sw == "/P") return RunMode::DisplayPreview;
  if (sw == "/A") return RunMode::ChangePassword;
  if (sw == "/W") return RunMode::PanePreview;
  return RunMode::None;
}

Int32 ParseHostWindow(const std::string& commandLine) {
  std::string rest = commandLine.size() > 2 ? commandLine.substr(2) : std::string();
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  if (rest.compare(i, 2, "0x") == 0 || rest.compare(i, 2, "0X") == 0) {
    size_t j = i + 2;
    unsigned long long v = 0;
    bool any = false;
    while (j < rest.size() && hexValue(rest[j]) >= 0 && v <= 0xFFFFFFFFull) {
      v = v * 16 + static_cast<unsigned>(hexValue(rest[j]));
      any = true;
      ++j;
    }
    // X window ids are 32-bit unsigned; kept as the same 32 bits.
    if (any && v <= 0xFFFFFFFFull) return static_cast<Int32>(static_cast<std::uint32_t>(v));
    return 0;
  }
  auto v = toInt32(leadingNumber(rest));
  return v ? *v : 0;
}

void RequireSupportFiles(const std::string& installPath) {
  std::ifstream manifest(installPath + "/" + kSupportManifest);
  if (!manifest) throw StartupFailure{kMissingSupportFile};
  std::string line;
  while (std::getline(manifest, line)) {
    line = trimBlanks(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.find('/') != std::string::npos || line == "..") throw StartupFailure{kMissingSupportFile};
    if (!platform::IsRegularFile(installPath + "/" + line)) throw StartupFailure{kMissingSupportFile};
  }
}

int Main(const std::string& commandLine, StartupServices& svc, ProgramState& state) {
  Environment& env = state.env;
  const platform::Registry& reg = svc.registry;
  try {
    // 1. A full-screen saver of ours already owns this display.
    if (svc.windows.saverDesktopBusy()) return 0;

    // 2. Titles and the settings section.
    env.programTitle = kProgramTitle;
    env.appName = kAppName;
    env.settingsSection = kSettingsSection;

    // 3. The folder that stands in for the system folder: the home folder,
    // one trailing separator removed.
    runStep([&] {
      std::string home = svc.getenv ? svc.getenv("HOME") : std::string();
      if (home.size() > 1 && home.back() == '/') home.pop_back();
      env.windowsDirectory = home;
    });

    // 4. The support-file folder that the install step recorded.
    runStep([&] {
      env.installPath = stripTrailingSlashes(platform::ReadRegistryValue(
          reg, platform::RegRoot::LocalMachine, platform::SectionKey(env.appName, env.settingsSection),
          "FilePath"));
    });

    // 5, 7. Twips per pixel from the logical DPI; 9 or less is taken as 12.
    platform::DisplayFacts facts;
    bool haveFacts = runStep([&] { facts = svc.display.facts(); });
    if (haveFacts) {
      env.twipsPerPixelX = platform::TwipsPerPixel(facts.logicalDpiX);
      env.twipsPerPixelY = platform::TwipsPerPixel(facts.logicalDpiY);
    }

    // 6. Settings are being pushed from here on.
    env.loading = true;
    env.lineBreak = "\n";

    // 8. Colour depth, normalised; a positive override stands in for the
    // display's own (so the 8-bit and 4-bit paths can run anywhere).
    if (haveFacts) {
      int bpp = svc.colorDepthOverride > 0 ? svc.colorDepthOverride : facts.bitsPerPixel;
      env.screenColorDepth = platform::NormaliseColorDepth(bpp);
    }

    // 9. Help file.
    env.helpFilePath = env.installPath + "/lumadex32.hlp";

    // 10. System version.
    runStep([&] {
      platform::OsVersionInfo os = svc.osVersion ? svc.osVersion() : platform::ReadOsVersion();
      env.osVersion = os.version;
      env.osPlatform = os.platform;
    });

    // 11. Screen size in device pixels. (Dividing a twips size by a twips
    // per pixel that was replaced with 12 would give a wrong size on a
    // high-density display.)
    if (haveFacts) {
      env.screenWidthPx = narrow16(facts.widthPx);
      env.screenHeightPx = narrow16(facts.heightPx);
    }

    // 12. Temporary folder: the setting, else the system's; the support
    // folder when that does not exist.
    runStep([&] {
      std::string t = settings::ReadOwnSetting(reg, env, "TempDirectory", defaultTempFolder(svc));
      if (t.empty() || PathExists(t) != -1) t = env.installPath;
      env.tempDirectory = stripTrailingSlashes(t);
    });
    env.userDataDirectory = userDataFolder(svc);

    // 13. Without its support folder the program cannot run.
    std::string sw = upperAscii(commandLine.substr(0, 2));
    bool installOk = false;
    runStep([&] { installOk = !env.installPath.empty() && PathExists(env.installPath) == -1; });
    if (!installOk) {
      if (sw != "/P") svc.dialogs.message(kMissingInstallMessage);
      return 1;
    }

    // 14. The switch.
    RunMode mode = ModeForSwitch(commandLine);
    switch (mode) {
      case RunMode::Configure:
        if (!svc.windows.noWindowTitled(env.programTitle)) return 0;
        env.runMode = mode;
        break;
      case RunMode::Saver:
        env.runMode = mode;
        if (!svc.windows.noWindowTitled(kSaverWindowCaption)) return 0;
        break;
      case RunMode::DisplayPreview:
      case RunMode::ChangePassword:
      case RunMode::PanePreview:
        env.runMode = mode;
        env.hostWindow = ParseHostWindow(commandLine);
        break;
      case RunMode::None:
        break;
    }

    // 15. The current queue.
    runStep([&] { settings::ResolveQueueName(reg, env, env.runMode == RunMode::Configure); });

    // 16. Too old a system.
    if (env.osVersion < 351) {
      if (env.runMode == RunMode::Configure) svc.dialogs.message(kTooOldMessage);
      return 1;
    }

    // 17.
    env.listSeparator = " ";
    // The wallpaper bitmap lives in the data folder, unless the user chose a
    // temporary folder in the configuration window (the only writer of
    // "TempDirectory") and that folder still exists.
    env.wallpaperBitmapPath = env.userDataDirectory + "/ostrel32.bmp";
    runStep([&] {
      const std::string chosen = settings::ReadOwnSetting(reg, env, "TempDirectory", "");
      if (!chosen.empty() && PathExists(chosen) == -1)
        env.wallpaperBitmapPath = stripTrailingSlashes(chosen) + "/ostrel32.bmp";
    });
    // The untitled queue and the wallpaper bitmap are made there.
    runStep([&] { platform::MakeDirs(env.userDataDirectory); });

    // 18. Every mode but the configuration window loads its settings and
    // queue before any window shows.
    if (env.runMode != RunMode::Configure) {
      settings::SettingsSource src{reg, svc.profilePath};
      runStep([&] { settings::LoadGeneralSettings(src, env, state.settings); });
      // A protected saver locks before anything can go wrong with the queue.
      if (env.runMode == RunMode::Saver) {
        if (std::optional<int> status = svc.modes.lockBeforeQueue()) return *status;
      }
      if (svc.openQueue) runStep([&] { svc.openQueue(); });
      // A sequential queue that starts with its first picture every time.
      queue::QueueHeader& h = state.queue.header;
      if (h.order == 1 && isSet(h.startWithFirst)) {
        state.queue.currentPosition = 0;
        h.position = 0;
      }
    }

    // 19.
    env.loading = false;

    // 20. Hand control to the mode.
    StartMark("settings-queue");
    if (env.runMode == RunMode::None) return 0;
    RequireSupportFiles(env.installPath);
    switch (env.runMode) {
      case RunMode::Configure: return svc.modes.runConfigure();
      case RunMode::Saver: return svc.modes.runSaver();
      case RunMode::ChangePassword: return svc.modes.runChangePassword();
      case RunMode::DisplayPreview:
      case RunMode::PanePreview: return svc.modes.runPreview();
      case RunMode::None: break;
    }
    return 0;
  } catch (const StartupFailure& e) {
    if (e.number == kMissingSupportFile) {
      svc.dialogs.message(kSupportFilesMessage);
      return 1;
    }
    return 1;
  }
}

}  // namespace lumadex::startup
