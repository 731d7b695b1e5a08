// SPDX-License-Identifier: GPL-3.0-or-later
// What the end-to-end tests of the real program share: its settings store
// and queue inside the test's temporary folder, solid pictures built in
// code, and the program started on the test's own display and session bus
// with nothing of the desktop it runs on.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/store.h"
#include "platform/file_store.h"
#include "platform/registry.h"
#include "queue/context.h"
#include "queue/editing.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"
#include "queue/record_io.h"
#include "support/private_x.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace lumadex::testing {

// Polls a condition until it holds or the limit passes.
inline bool Within(std::chrono::milliseconds limit, const std::function<bool()>& holds) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return holds();
}

// The program's user settings store under the test's folder (the program
// finds it there through XDG_CONFIG_HOME).
inline std::string UserStorePath(const TempDir& dir) { return dir.file("config/lumadex32/user.reg"); }

inline void WriteSetting(const TempDir& dir, const std::string& name, const std::string& value,
                         const std::string& section = "Lumadex32") {
  platform::FileRegistryStore user(UserStorePath(dir), "HKEY_CURRENT_USER");
  platform::MemoryRegistryStore machine;
  platform::Registry reg{user, machine};
  platform::WriteAppSetting(reg, "Halvoran", section, name, value);
}

inline std::string ReadSetting(const TempDir& dir, const std::string& name, const std::string& section = "Lumadex32") {
  platform::FileRegistryStore user(UserStorePath(dir), "HKEY_CURRENT_USER");
  platform::MemoryRegistryStore machine;
  platform::Registry reg{user, machine};
  return platform::ReadAppSetting(reg, "Halvoran", section, name, "");
}

// A 24-bit picture of one colour.
inline imaging::Image SolidPicture(int w, int h, Rgb c) {
  imaging::Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = 24;
  img.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = static_cast<std::uint8_t>(c.b);
    img.pixels[i + 1] = static_cast<std::uint8_t>(c.g);
    img.pixels[i + 2] = static_cast<std::uint8_t>(c.r);
    img.pixels[i + 3] = 255;
  }
  return img;
}

// Makes the queue `queuePath` with one w x h BMP file of each colour
// (p0.bmp, p1.bmp... in the test's folder), in sequence, each shown at its
// own size, for a screen of screenW x screenH. False when any step failed.
inline bool MakeSolidQueue(const TempDir& dir, const std::string& queuePath, const std::vector<Rgb>& colours,
                           int w = 200, int h = 150, int screenW = 1024, int screenH = 768) {
  Environment env;
  env.screenWidthPx = static_cast<Int16>(screenW);
  env.screenHeightPx = static_cast<Int16>(screenH);
  env.windowsDirectory = dir.path();
  env.queueFilePath = queuePath;
  queue::QueueState state;
  platform::ScriptedDialogs boxes;
  queue::QueueContext ctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
  if (!queue::OpenCurrentQueue(ctx)) return false;
  for (size_t i = 0; i < colours.size(); ++i) {
    const std::string file = dir.file("p" + std::to_string(i) + ".bmp");
    auto bytes = imaging::StoreBmp(SolidPicture(w, h, colours[i]));
    if (!bytes) return false;
    WriteText(file, std::string(bytes->begin(), bytes->end()));
    queue::SplitPath(file, state.pathParts);
    if (queue::AddImage(ctx) != -1) return false;
  }
  state.header.order = 1;
  state.header.smallMethod = state.header.largeMethod = 2;
  return queue::WriteHeaderRetry(state, env.queueFilePath, state.header);
}

// Starts the program with `args` on `display` and the session bus at
// `busAddress`, its settings and data in the test's folder and its errors in
// `log` there. The desktop's look, scaling and sound server stay out (the
// tests read pixels at known places); `extra` is set last.
inline pid_t StartProgram(const char* program, const std::vector<std::string>& args, const TempDir& dir,
                          const std::string& display, const std::string& busAddress, const std::string& log,
                          std::vector<std::pair<std::string, std::string>> extra = {}) {
  SpawnOptions o;
  o.unset = {"XDG_CURRENT_DESKTOP", "PULSE_SERVER", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME",
             "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"};
  o.set = {{"DISPLAY", display},
           {"DBUS_SESSION_BUS_ADDRESS", busAddress},
           {"XDG_CONFIG_HOME", dir.file("config")},
           {"XDG_DATA_HOME", dir.file("data")},
           {"XDG_RUNTIME_DIR", dir.path()},
           {"QT_QPA_PLATFORM", "xcb"}};
  o.err = dir.file(log);
  for (auto& [name, value] : extra) {
    std::erase(o.unset, name);
    o.set.emplace_back(std::move(name), std::move(value));
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return Spawn(argv, o);
}

// True when the child has ended (and reaps it).
inline bool Ended(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == pid; }

// Ends a child that is still running.
inline void Stop(pid_t pid) {
  if (pid > 0 && !Ended(pid)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

}  // namespace lumadex::testing
