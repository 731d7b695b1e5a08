// SPDX-License-Identifier: GPL-3.0-or-later
// Times the saver's start ("/S") until its first picture is on the screen,
// as the X server itself shows it: the centre of the root window is read
// through the server until it holds the picture. One X server of its own per
// screen size; one queue of one picture per case. The saver writes the time
// it reaches each stage of its start (LUMADEX32_START_MARKS), which gives
// the breakdown. Medians over the runs.
//
//   saver_start_bench RUNS NAME=FILE[@WxH,...] ...
//
// Goal: the whole start within 300 ms plus the preparation of the picture
// (for a small bitmap, whose preparation takes next to nothing: 300 ms).
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/xvfb.h"
#include "support/private_session_bus.h"

namespace {

using namespace std::chrono_literals;

double NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Reads a block at the centre of the root window through the server.
class Probe {
 public:
  explicit Probe(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return;
    }
    s_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  }
  ~Probe() {
    if (c_) xcb_disconnect(c_);
  }
  bool ok() const { return c_ != nullptr; }
  // True when most of a 16 x 16 block at the centre is not black (the
  // backdrop's colour, which the cases set): the picture is on the screen.
  bool pictureShown() {
    constexpr int kSide = 16;
    const int x = s_->width_in_pixels / 2 - kSide / 2, y = s_->height_in_pixels / 2 - kSide / 2;
    auto* r = xcb_get_image_reply(c_,
                                  xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, s_->root, static_cast<int16_t>(x),
                                                static_cast<int16_t>(y), kSide, kSide, ~0u),
                                  nullptr);
    if (!r) return false;
    const std::uint8_t* d = xcb_get_image_data(r);
    const int n = xcb_get_image_data_length(r) / 4;
    int lit = 0;
    for (int i = 0; i < n; ++i) {
      const int b = d[4 * i], g = d[4 * i + 1], rr = d[4 * i + 2];
      if (b + g + rr > 24) ++lit;
    }
    std::free(r);
    return n > 0 && lit > n / 2;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* s_ = nullptr;
};

struct Home {
  std::string dir, display, bus;
  void environment() const {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
};

int Tool(const Home& h, const std::string& args) {
  const std::string cmd = "HOME='" + h.dir + "' XDG_CONFIG_HOME='" + h.dir + "/config' XDG_DATA_HOME='" + h.dir +
                          "/data' QT_QPA_PLATFORM=offscreen " LUMADEX_TOOL_BIN " " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

std::map<std::string, double> ReadMarks(const std::string& path) {
  std::map<std::string, double> marks;
  std::ifstream in(path);
  std::string name;
  long long ns;
  while (in >> name >> ns) marks.emplace(name, static_cast<double>(ns) / 1e6);
  return marks;
}

// The stages in the order the saver reaches them, with what each covers.
const char* const kStages[][2] = {
    {"process", "process start (exec, libraries)"},
    {"toolkit", "toolkit start (X connection, Qt)"},
    {"settings-queue", "settings and queue"},
    {"protection", "protection plan"},
    {"sound-wallpaper", "sound and wallpaper services"},
    {"backdrop", "window and backdrop"},
    {"prepared", "preparation"},
    {"first-frame", "the picture's first frame sent"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: saver_start_bench RUNS NAME=FILE@WxH[,WxH...] ...\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  bool allMet = true;
  std::printf("%-10s %-9s %5s %8s %8s %8s %8s  %s\n", "picture", "screen", "runs", "total", "prep", "other",
              "goal", "verdict");
  std::vector<std::string> breakdowns;
  for (int a = 2; a < argc; ++a) {
    const std::string arg = argv[a];
    const size_t eq = arg.find('='), at = arg.find('@');
    if (eq == std::string::npos || at == std::string::npos) return 2;
    const std::string name = arg.substr(0, eq), file = arg.substr(eq + 1, at - eq - 1);
    std::stringstream sizes(arg.substr(at + 1));
    for (std::string size; std::getline(sizes, size, ',');) {
      lumadex::bench::Xvfb server(size);
      if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
      }
      char tmpl[] = "/tmp/lumadex-start-bench-XXXXXX";
      Home home{::mkdtemp(tmpl), server.display(), {}};
      lumadex::testing::PrivateSessionBus busDaemon;
      home.bus = busDaemon.start(home.dir);
      const std::string queue = home.dir + "/one.qu2";
      if (Tool(home, "queue new '" + queue + "'") != 0 || Tool(home, "queue add '" + queue + "' '" + file + "'") != 0 ||
          Tool(home, "settings set QueueName '" + queue + "'") != 0) {
        std::fprintf(stderr, "could not make the queue of %s\n", file.c_str());
        return 1;
      }
      Tool(home, "settings set EffectNumber 0");
      Tool(home, "settings set ChangeEffect ''");
      Tool(home, "settings set EnterImage Next");
      // A black backdrop: the probe takes anything else at the centre for
      // the picture, and the desktop colour (silver where no profile sets
      // one) would count as shown before the picture is.
      Tool(home, "settings set Background Black");
      Probe probe(server.display());
      if (!probe.ok()) return 1;
      const std::string marksPath = home.dir + "/marks";
      std::map<std::string, std::vector<double>> stage;
      std::vector<double> totals, preps;
      // One unmeasured start first: the caches (files, fonts) are warm for every counted one.
      for (int i = -1; i < runs; ++i) {
        std::filesystem::remove(marksPath);
        const double t0 = NowMs();
        pid_t pid = ::fork();
        if (pid == 0) {
          home.environment();
          ::setenv("LUMADEX32_START_MARKS", marksPath.c_str(), 1);
          ::setenv("QT_QPA_PLATFORM", "xcb", 1);
          if (FILE* f = std::freopen("/dev/null", "w", stderr)) (void)f;
          ::execl(LUMADEX32_BIN, LUMADEX32_BIN, "/S", static_cast<char*>(nullptr));
          _exit(127);
        }
        bool shown = false;
        double t1 = 0;
        while (!shown && NowMs() - t0 < 20000) {
          shown = probe.pictureShown();
          t1 = NowMs();
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::this_thread::sleep_for(300ms);
        std::map<std::string, double> marks = ReadMarks(marksPath);
        // What lit the screen must be the saver's picture, not a message box.
        if (shown && !marks.count("prepared")) {
          std::fprintf(stderr, "%s at %s: something other than the picture showed (a message?)\n", name.c_str(),
                       size.c_str());
          shown = false;
        }
        if (!shown || i < 0) continue;
        totals.push_back(t1 - t0);
        double last = t0;
        for (const auto& s : kStages) {
          auto it = marks.find(s[0]);
          if (it == marks.end()) continue;
          stage[s[0]].push_back(it->second - last);
          last = it->second;
        }
        stage["x-server"].push_back(t1 - last);
        const double prep = marks.count("prepared") && marks.count("backdrop") ? marks["prepared"] - marks["backdrop"] : 0;
        preps.push_back(prep);
      }
      const double total = Median(totals), prep = Median(preps);
      std::vector<double> others;
      for (size_t i = 0; i < totals.size(); ++i) others.push_back(totals[i] - preps[i]);
      const double other = Median(others);
      const bool met = totals.size() == static_cast<size_t>(runs) && other <= 300;
      allMet = allMet && met;
      std::printf("%-10s %-9s %5zu %8.1f %8.1f %8.1f %8s  %s\n", name.c_str(), size.c_str(), totals.size(), total,
                  prep, other, "300+prep", met ? "met" : "NOT met");
      std::ostringstream b;
      b << "  " << name << " at " << size << " (medians, ms):";
      for (const auto& s : kStages)
        if (stage.count(s[0])) {
          char line[128];
          std::snprintf(line, sizeof line, "\n    %-36s %8.1f", s[1], Median(stage[s[0]]));
          b << line;
        }
      char line[128];
      std::snprintf(line, sizeof line, "\n    %-36s %8.1f", "until the X server shows it", Median(stage["x-server"]));
      b << line;
      breakdowns.push_back(b.str());
      std::filesystem::remove_all(home.dir);
    }
  }
  std::printf("\n(total: /S until the picture is on the screen; prep: the saver's preparation of it;\n"
              " other = total - prep, the goal's 300 ms)\n\nWhere the time goes:\n");
  for (const auto& b : breakdowns) std::printf("%s\n", b.c_str());
  std::printf("\ngoal start to first picture <= 300 ms + one preparation: %s\n", allMet ? "met" : "NOT met");
  return 0;
}
