// SPDX-License-Identifier: GPL-3.0-or-later
// Times a start of the configuration window on an X server of its own:
// from "/C" until the window's first paint (the drawn monitor is on the
// screen) and until the live pane shows its first picture; and, to compare,
// from "/S" until the saver shows its first picture. The goal for the
// window is a first paint within 300 ms.
//   config_start_bench [RUNS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/private_session_bus.h"
#include "support/private_x_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Rgb {
  int r, g, b;
  bool is(int R, int G, int B) const { return std::abs(r - R) < 8 && std::abs(g - G) < 8 && std::abs(b - B) < 8; }
};

class Screen {
 public:
  explicit Screen(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return;
    }
    s_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  }
  ~Screen() {
    if (c_) xcb_disconnect(c_);
  }
  bool ok() const { return c_; }
  // Reads a part of the screen (small, so that polling stays quick);
  // false when that fails. Points are screen coordinates.
  bool grab(int x, int y, int w, int h) {
    auto* r = xcb_get_image_reply(c_,
                                  xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, s_->root, static_cast<int16_t>(x),
                                                static_cast<int16_t>(y), static_cast<uint16_t>(w),
                                                static_cast<uint16_t>(h), ~0u),
                                  nullptr);
    if (!r) return false;
    const std::uint8_t* d = xcb_get_image_data(r);
    pixels_.assign(d, d + xcb_get_image_data_length(r));
    std::free(r);
    gx_ = x;
    gy_ = y;
    gw_ = w;
    gh_ = h;
    return true;
  }
  int width() const { return s_->width_in_pixels; }
  int height() const { return s_->height_in_pixels; }
  Rgb at(int x, int y) const {
    if (x < gx_ || y < gy_ || x >= gx_ + gw_ || y >= gy_ + gh_) return {-1, -1, -1};
    const size_t i = (static_cast<size_t>(y - gy_) * gw_ + (x - gx_)) * 4;
    return {pixels_[i + 2], pixels_[i + 1], pixels_[i]};
  }
  // The top-left pixel of the monitor's 2 x 2 green power light, in the
  // part last read.
  std::optional<std::pair<int, int>> powerLight() const {
    for (int y = gy_; y + 1 < gy_ + gh_; ++y)
      for (int x = gx_; x + 1 < gx_ + gw_; ++x)
        if (at(x, y).is(0, 255, 0) && at(x + 1, y + 1).is(0, 255, 0) && !at(x - 1, y).is(0, 255, 0)) return {{x, y}};
    return std::nullopt;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* s_ = nullptr;
  std::vector<std::uint8_t> pixels_;
  int gx_ = 0, gy_ = 0, gw_ = 0, gh_ = 0;
};

// Where the window's monitor lands: the window is centred on the screen, so
// its power light is in this box whatever the menu bar's height.
constexpr int kLightBoxX = 250, kLightBoxY = 250, kLightBoxW = 300, kLightBoxH = 250;

bool IsPicture(Rgb c) { return !c.is(0, 0, 0) && !c.is(192, 192, 192); }

struct Session {
  std::string display, bus, home;
};

pid_t Start(const Session& s, const char* sw) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("DISPLAY", s.display.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", s.bus.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (s.home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (s.home + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", s.home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (FILE* f = std::freopen("/dev/null", "w", stderr)) (void)f;
    ::execl(LUMADEX32_BIN, LUMADEX32_BIN, sw, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int Tool(const Session& s, const std::string& args) {
  const std::string cmd = "XDG_CONFIG_HOME='" + s.home + "/config' XDG_DATA_HOME='" + s.home +
                          "/data' QT_QPA_PLATFORM=offscreen " LUMADEX_TOOL_BIN " " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

// Ends a started program and any pane child it left on our display.
void EndAll(pid_t pid, const Session& s) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream env(e.path() / "environ", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(env)), {});
    std::ifstream cmd(e.path() / "cmdline", std::ios::binary);
    std::string argv((std::istreambuf_iterator<char>(cmd)), {});
    if (argv.rfind(LUMADEX32_BIN, 0) == 0 && all.find("DISPLAY=" + s.display + '\0') != std::string::npos)
      ::kill(std::stoi(name), SIGKILL);
  }
  std::this_thread::sleep_for(300ms);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  lumadex::testing::PrivateXServer server;
  lumadex::testing::PrivateSessionBus busDaemon;
  Session s;
  s.display = server.start();
  if (s.display.empty()) {
    std::fprintf(stderr, "Xvfb could not be started\n");
    return 1;
  }
  char tmpl[] = "/tmp/lumadex-bench-XXXXXX";
  s.home = ::mkdtemp(tmpl);
  s.bus = busDaemon.start(s.home);
  Screen screen(s.display);
  if (!screen.ok() || Tool(s, "demo '" + s.home + "/demo'") != 0 ||
      Tool(s, "settings set QueueName '" + s.home + "/demo/demo.qu2'") != 0) {
    std::fprintf(stderr, "could not set up the demo queue\n");
    return 1;
  }
  Tool(s, "settings set EffectNumber 0");
  Tool(s, "settings set ChangeEffect ''");
  Tool(s, "settings set SCPropertyPage 1");
  Tool(s, "settings set EnterImage Next");

  std::vector<double> painted, pane, saver;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    pid_t pid = Start(s, "/C");
    std::optional<std::pair<int, int>> light;
    while (!light && Clock::now() - t0 < 20s)
      if (screen.grab(kLightBoxX, kLightBoxY, kLightBoxW, kLightBoxH)) light = screen.powerLight();
    if (light) {
      painted.push_back(Ms(Clock::now() - t0));
      // The pane's centre, from the power light's place in the monitor.
      const int cx = light->first - (20 + 105) + 37 + 76, cy = light->second - (41 + 150) + 58 + 57;
      bool shown = false;
      while (!shown && Clock::now() - t0 < 30s) shown = screen.grab(cx, cy, 1, 1) && IsPicture(screen.at(cx, cy));
      if (shown) pane.push_back(Ms(Clock::now() - t0));
    }
    EndAll(pid, s);

    const auto t1 = Clock::now();
    pid = Start(s, "/S");
    bool shown = false;
    while (!shown && Clock::now() - t1 < 20s)
      shown = screen.grab(screen.width() / 2, screen.height() / 2, 1, 1) &&
              IsPicture(screen.at(screen.width() / 2, screen.height() / 2));
    if (shown) saver.push_back(Ms(Clock::now() - t1));
    EndAll(pid, s);
  }
  std::filesystem::remove_all(s.home);
  std::printf("runs: %d (medians, ms)\n", runs);
  std::printf("  /C until the window's first paint:   %8.1f   (goal: 300)\n", Median(painted));
  std::printf("  /C until the pane's first picture:   %8.1f\n", Median(pane));
  std::printf("  /S until the saver's first picture:  %8.1f\n", Median(saver));
  return painted.size() == static_cast<size_t>(runs) ? 0 : 1;
}
