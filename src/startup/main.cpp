// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The program's entry point: joins the command line, makes the real
// services (settings files, the X display, Qt windows) and runs start-up.
#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

#include "common/numeric.h"
#include "common/start_marks.h"
#include "platform/file_store.h"
#include "platform/memory_return.h"
#include "platform/password.h"
#include "platform/profile.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_display.h"
#include "platform/std_descriptors.h"
#include "platform/x11_windows.h"
#include "queue/lifecycle.h"
#include "settings/settings.h"
#include "startup/qt_modes.h"
#include "startup/startup.h"

#ifndef LUMADEX_VERSION
#define LUMADEX_VERSION "unknown"
#endif
#ifndef LUMADEX_BUILD_GUARD_BIN
#define LUMADEX_BUILD_GUARD_BIN ""
#endif
#ifndef LUMADEX_BUILD_MACHINE_STORE
#define LUMADEX_BUILD_MACHINE_STORE ""
#endif

namespace {

using namespace lumadex;

class X11Directory : public startup::WindowDirectory {
 public:
  bool noWindowTitled(const std::string& title) override { return !platform::X11WindowTitled(title); }
  // The drawing process of a protected session runs under our own guard,
  // which owns the running-saver mark.
  bool saverDesktopBusy() override {
    return std::getenv("LUMADEX32_GUARD_FD") == nullptr && platform::X11SaverRunning();
  }
};


// A window id as X tools print it: "0x..." hexadecimal, or decimal.
std::uint32_t windowId(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  unsigned long v = std::strtoul(text, &end, 0);
  return (*end == '\0' && v <= 0xFFFFFFFFul) ? static_cast<std::uint32_t>(v) : 0;
}

// XScreenSaver's module conventions: "-window-id ID", "-root" (with
// XSCREENSAVER_WINDOW set: that window), or XSCREENSAVER_WINDOW alone
// ("--" forms too). The window to draw in, or 0 when not run as a module.
std::uint32_t moduleWindow(int argc, char** argv) {
  const char* env = std::getenv("XSCREENSAVER_WINDOW");
  bool root = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0) a.erase(0, 1);
    if (a == "-window-id" && i + 1 < argc) return windowId(argv[i + 1]);
    if (a == "-root") root = true;
  }
  if (env && *env) return windowId(env);
  if (root) return static_cast<std::uint32_t>(platform::X11RootWindow());
  return 0;
}

const char* kHelp =
    "usage: lumadex32 [SWITCH]\n"
    "A picture screen saver: shows the pictures of a queue full screen, with transitions.\n"
    "\n"
    "  /S            the saver, full screen (locked when password protection is on)\n"
    "  /C            the configuration window (also with no switch)\n"
    "  /A            change the screen-saver password; switch protection on or off\n"
    "  /P ID, /W ID  a preview drawn inside the X window ID (decimal, or 0x...)\n"
    "  -root, -window-id ID\n"
    "                as an XScreenSaver module, drawing in XScreenSaver's window\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "\n"
    "Queues and settings are made with lumadex-tool (lumadex-tool --help).\n";

bool haveDisplay() {
  auto set = [](const char* v) { const char* s = std::getenv(v); return s && *s; };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  StartMark("process");
  platform::KeepStandardDescriptorsOpen();
  platform::MapLargeBlocksApart();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kHelp;
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "lumadex32 " << LUMADEX_VERSION << '\n';
    return 0;
  }
  const std::uint32_t module = haveDisplay() ? moduleWindow(argc, argv) : 0;
  if (module != 0) commandLine = "/S";
  if (!haveDisplay()) {
    std::cerr << "lumadex32: no display is available (DISPLAY is not set); it needs an X display to run.\n";
    return 1;
  }
  // X11 window ids, grabs and reparenting need the xcb platform; under a
  // Wayland session XWayland provides it.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The toolkit's own words for a display it cannot open send the user to
  // reinstall it; the reason is nearly always the display itself.
  if (std::string(std::getenv("QT_QPA_PLATFORM")) == "xcb" && !platform::X11DisplayOpens()) {
    const char* d = std::getenv("DISPLAY");
    std::cerr << "lumadex32: cannot open the X display \"" << (d ? d : "") << "\" (is it running, and may this user "
              << "use it?)\n";
    return 1;
  }
  // The saver counts mouse-move events; Qt would merge those that queue up
  // while the program is busy.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QApplication app(argc, argv);
  QApplication::setApplicationName("lumadex32");
  QApplication::setQuitOnLastWindowClosed(false);
  StartMark("toolkit");

  platform::FileRegistryStore user(platform::UserStorePath(), "HKEY_CURRENT_USER", platform::RecordPasswordDamage);
  platform::FileRegistryStore machine(platform::MachineStorePath(platform::ProgramDir(), LUMADEX_BUILD_MACHINE_STORE),
                                      "HKEY_LOCAL_MACHINE");
  platform::Registry registry{user, machine};
  platform::QtDisplayInfo display;
  X11Directory windows;
  // The previews draw inside another program's window and show no box of
  // their own, whatever a step on the way would say.
  platform::QtDialogs shownBoxes(kProgramTitle);
  platform::SilentDialogs silentBoxes;
  // The drawing process of a locked session draws beneath the guard's
  // cover, where a box could be neither seen nor answered: it keeps the
  // messages and shows them on the locked screen.
  platform::HeldDialogs heldBoxes;
  const RunMode mode = startup::ModeForSwitch(commandLine);
  const bool preview = mode == RunMode::DisplayPreview || mode == RunMode::PanePreview;
  const bool underGuard = mode == RunMode::Saver && std::getenv("LUMADEX32_GUARD_FD") != nullptr;
  platform::Dialogs& boxes = preview      ? static_cast<platform::Dialogs&>(silentBoxes)
                             : underGuard ? static_cast<platform::Dialogs&>(heldBoxes)
                                          : shownBoxes;
  startup::ProgramState state;
  startup::QtModeRunner modes(state, registry, boxes, platform::DefaultProfilePath(), LUMADEX_BUILD_GUARD_BIN);
  modes.setModuleWindow(module);
  if (underGuard) modes.setHeldMessages(&heldBoxes.messages);

  startup::StartupServices services{registry, display, windows, boxes, modes,
                                    [](const char* name) {
                                      const char* v = std::getenv(name);
                                      return std::string(v ? v : "");
                                    },
                                    platform::DefaultProfilePath(), {}, 0};
  queue::QueueContext queueContext{state.env, state.queue, boxes, nullptr, {}, nullptr, {}, {}};
  queueContext.writeQueueName = [&](const std::string& path) {
    settings::WriteOwnSetting(registry, state.env, "QueueName", path);
  };
  queueContext.currentWallpaper = [&] { return settings::ReadCurrentWallpaper(registry); };
  services.openQueue = [&] { return queue::OpenCurrentQueue(queueContext); };
  // The colour depth can be forced, so the 8-bit and 4-bit paths can run on
  // any display: $LUMADEX32_COLOR_DEPTH, else the setting "DisplayColorDepth".
  const char* depth = std::getenv("LUMADEX32_COLOR_DEPTH");
  std::string depthText = depth ? depth
                                : platform::ReadAppSetting(registry, kAppName, kSettingsSection,
                                                           "DisplayColorDepth", "");
  services.colorDepthOverride = static_cast<int>(leadingNumber(depthText));
  return startup::Main(commandLine, services, state);
}
