// SPDX-License-Identifier: GPL-3.0-or-later
// The position window end to end on an X server of the test's own: the
// picture opens centred, a pointer drag with the left button and Enter
// store its corner + 1 as the entry's origin, and "/S" then paints the
// picture at that place on the screen; the same, opened from the
// configuration window's queue list, under a window manager on a desktop
// of two monitors.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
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
#include "support/private_session_bus.h"
#include "support/private_x.h"
#include "support/private_x_server.h"
#include "support/temp_dir.h"

namespace lumadex {
namespace {

using namespace std::chrono_literals;
using lumadex::testing::Near;
using lumadex::testing::Rgb;

constexpr Rgb kRed{220, 20, 20};
constexpr Rgb kGrey{192, 192, 192};  // the saver's background colour

bool Within(std::chrono::milliseconds limit, const std::function<bool()>& holds) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (holds()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return holds();
}

// Synthesized pointer and key input.
class Input {
 public:
  explicit Input(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
  ~Input() { xcb_disconnect(c_); }
  void moveTo(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    sync();
  }
  void button(bool down) {
    xcb_test_fake_input(c_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
  }
  // Keycodes of the X server's standard keymap: 36 Return, 110 Home,
  // 25 W, 37 Control.
  void enter() { key(36); }
  void key(std::uint8_t code, bool ctrl = false) {
    if (ctrl) xcb_test_fake_input(c_, XCB_KEY_PRESS, 37, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (ctrl) xcb_test_fake_input(c_, XCB_KEY_RELEASE, 37, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
  }

 private:
  xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
  void sync() {
    xcb_flush(c_);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    std::this_thread::sleep_for(30ms);
  }
  xcb_connection_t* c_;
};

class PositionE2E : public ::testing::Test {
 protected:
  virtual std::string screenSize() const { return "1024x768x24"; }
  void SetUp() override {
    display = server.start(screenSize());
    if (display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    busAddress = bus.start(dir.path());
    screen = std::make_unique<lumadex::testing::ScreenReader>(display);
    if (!screen->ok()) GTEST_SKIP() << "no X display could be opened";
    Environment env;
    env.screenWidthPx = static_cast<Int16>(screen->width());
    env.screenHeightPx = static_cast<Int16>(screen->height());
    env.windowsDirectory = dir.path();
    env.queueFilePath = dir.file("show.qu2");
    queuePath = env.queueFilePath;
    queue::QueueState state;
    platform::ScriptedDialogs boxes;
    queue::QueueContext ctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
    ASSERT_TRUE(queue::OpenCurrentQueue(ctx));
    imaging::Image img;
    img.width = 200;
    img.height = 150;
    img.colorDepth = 24;
    img.pixels.resize(200 * 150 * 4);
    for (size_t i = 0; i < img.pixels.size(); i += 4) imaging::PutPixel(&img.pixels[i], {220, 20, 20});
    auto bytes = imaging::StoreBmp(img);
    ASSERT_TRUE(bytes);
    const std::string file = dir.file("red.bmp");
    lumadex::testing::WriteText(file, std::string(bytes.value().begin(), bytes.value().end()));
    queue::SplitPath(file, state.pathParts);
    ASSERT_EQ(queue::AddImage(ctx), -1);
    state.header.smallMethod = state.header.largeMethod = 2;  // shown at its own size
    ASSERT_TRUE(queue::WriteHeaderRetry(state, env.queueFilePath, state.header));
    slot = queue::SlotOf(state.header, 1);
    set("QueueName", env.queueFilePath);
    set("EffectNumber", "0");  // painted at once
    set("EnterImage", "Next");
  }
  void set(const std::string& name, const std::string& value) {
    platform::FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", name, value);
  }
  pid_t start(const char* program, const std::vector<std::string>& args, const std::string& log) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      for (const char* v : {"XDG_CURRENT_DESKTOP", "PULSE_SERVER", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                            "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        ::unsetenv(v);
      if (FILE* f = std::freopen(dir.file(log).c_str(), "w", stderr)) (void)f;
      ::dup2(2, 1);
      std::vector<char*> argv{const_cast<char*>(program)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(program, argv.data());
      _exit(127);
    }
    pids.push_back(pid);
    return pid;
  }
  static bool Ended(pid_t pid, int* status = nullptr) { return ::waitpid(pid, status, WNOHANG) == pid; }
  // A drag with the left button from one screen point to another, in ten
  // steps.
  void drag(int fromX, int fromY, int toX, int toY) {
    Input input(display);
    input.moveTo(fromX, fromY);
    input.button(true);
    for (int step = 1; step <= 10; ++step)
      input.moveTo(fromX + (toX - fromX) * step / 10, fromY + (toY - fromY) * step / 10);
    input.button(false);
  }
  // Enter sets the place: the window closes and the entry's origin is read.
  std::pair<int, int> enterAndReadOrigin(pid_t window) {
    Input(display).enter();
    int status = -1;
    EXPECT_TRUE(Within(10s, [&] { return Ended(window, &status); })) << "Enter did not close the window";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto entry = queue::ReadEntryRecord(queuePath, slot);
    EXPECT_TRUE(entry);
    return entry ? std::pair<int, int>{entry->originX, entry->originY} : std::pair<int, int>{0, 0};
  }
  void TearDown() override {
    for (pid_t p : pids)
      if (!Ended(p)) {
        ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, 0);
      }
  }

  lumadex::testing::TempDir dir;
  lumadex::testing::PrivateXServer server;
  lumadex::testing::PrivateSessionBus bus;
  std::string display, busAddress, queuePath;
  std::unique_ptr<lumadex::testing::ScreenReader> screen;
  std::vector<pid_t> pids;
  int slot = 0;
};

TEST_F(PositionE2E, DragAndEnterStoreTheOriginThatTheSaverPaintsAt) {
  const pid_t window = start(POSITION_DRIVER_BIN, {queuePath, std::to_string(slot)}, "position.log");
  // Origin 0: centred on the screen.
  const int left = (screen->width() - 200) / 2, top = (screen->height() - 150) / 2;
  ASSERT_TRUE(Within(15s, [&] {
    return Near(screen->pixel(left + 1, top + 1), kRed) && Near(screen->pixel(left + 198, top + 148), kRed);
  })) << lumadex::testing::ReadText(dir.file("position.log"));
  EXPECT_FALSE(Near(screen->pixel(left - 2, top + 75), kRed));

  // Grab the picture 50, 40 from its corner and drag it so that the corner
  // ends at (100, 80).
  drag(left + 50, top + 40, 150, 120);
  ASSERT_TRUE(Within(5s, [&] { return Near(screen->pixel(101, 81), kRed) && Near(screen->pixel(299, 229), kRed); }));
  ASSERT_EQ(enterAndReadOrigin(window), (std::pair<int, int>{101, 81}));

  // The saver shows the picture with its corner at the stored origin.
  start(LUMADEX32_BIN, {"/S"}, "saver.log");
  ASSERT_TRUE(Within(15s, [&] { return Near(screen->pixel(101, 81), kRed) && Near(screen->pixel(5, 5), kGrey); }))
      << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_TRUE(Near(screen->pixel(100, 81), kGrey));
  EXPECT_TRUE(Near(screen->pixel(101, 80), kGrey));
  EXPECT_TRUE(Near(screen->pixel(300, 230), kRed));
  EXPECT_TRUE(Near(screen->pixel(301, 231), kGrey));
}

// What the tests see of the windows on the display.
class Windows : public lumadex::testing::ScreenReader {
 public:
  using ScreenReader::ScreenReader;
  // A window manager has said that it runs.
  bool managerRunning() {
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
    if (!atom) return false;
    auto* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, screen_->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::free(atom);
    const bool set = r && xcb_get_property_value_length(r) == 4;
    std::free(r);
    return set;
  }
  // The mapped top-level windows (the root's own children) of this size:
  // their corners. A window the manager took would stand in its frame.
  std::vector<std::pair<int, int>> topLevelsOfSize(int width, int height) {
    std::vector<std::pair<int, int>> out;
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
    if (!tree) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr);
      auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr);
      if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width == width && g->height == height)
        out.emplace_back(g->x, g->y);
      std::free(a);
      std::free(g);
    }
    std::free(tree);
    return out;
  }
  std::optional<std::pair<int, int>> insideCorner(const std::string& caption) {
    return lumadex::testing::ShownWindowCorner(c_, screen_->root, caption);
  }
  // A plain window at a place of the user's choosing, that the manager
  // maps, decorates and raises over every window it manages.
  void cover(int x, int y, int width, int height) {
    const xcb_window_t w = xcb_generate_id(c_);
    const std::uint32_t white = screen_->white_pixel;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL, &white);
    // WM_NORMAL_HINTS: the position and size are the user's (USPosition,
    // USSize), so the manager keeps them.
    std::uint32_t hints[18] = {1 | 2, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                               static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    xcb_map_window(c_, w);
    xcb_flush(c_);
    covers_.push_back(w);
  }
  void uncover() {
    for (xcb_window_t w : covers_) xcb_destroy_window(c_, w);
    covers_.clear();
    xcb_flush(c_);
  }

 private:
  std::vector<xcb_window_t> covers_;
};

// A desktop of two monitors on one screen of 1400 x 1000: an upright one of
// 600 x 1000 at the left and the primary one of 800 x 600 beside it, so
// the primary monitor's corner is not the desktop's; a window manager
// (openbox) runs on it.
class PositionDesktopE2E : public PositionE2E {
 protected:
  std::string screenSize() const override { return "1400x1000x24"; }
  void SetUp() override {
    PositionE2E::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string xrandr = "DISPLAY=" + display + " xrandr ";
    ASSERT_EQ(std::system((xrandr + "--setmonitor Side 600/150x1000/250+0+0 none >/dev/null 2>&1").c_str()), 0)
        << "xrandr is missing (scripts/install-deps installs it)";
    ASSERT_EQ(std::system((xrandr + "--setmonitor '*Main' 800/200x600/150+600+0 screen >/dev/null 2>&1").c_str()), 0);
    // The manager looks for its settings in the test's folder (none there:
    // it runs with its defaults).
    start("openbox", {}, "openbox.log");
    windows = std::make_unique<Windows>(display);
    ASSERT_TRUE(Within(10s, [&] { return windows->managerRunning(); }))
        << "openbox did not start (scripts/install-deps installs it): "
        << lumadex::testing::ReadText(dir.file("openbox.log"));
    set("PicturesOnEveryMonitor", "False");
  }
  std::unique_ptr<Windows> windows;
};

TEST_F(PositionDesktopE2E, OpensOnThePrimaryMonitorUntouchedByTheManagerAndStoresADragAcrossMonitors) {
  // The configuration window, framed by the manager, on its queue list's
  // page: a click on the list and Home pick the picture, Ctrl+W
  // ("Position Selected Image") opens it on the screen.
  set("SCPropertyPage", "0");
  const pid_t config = start(LUMADEX32_BIN, {"/C"}, "config.log");
  std::optional<std::pair<int, int>> inside;
  ASSERT_TRUE(Within(20s, [&] { return (inside = windows->insideCorner("Lumadex32 Image Screen Saver")).has_value(); }))
      << lumadex::testing::ReadText(dir.file("config.log"));
  std::this_thread::sleep_for(1s);
  inside = windows->insideCorner("Lumadex32 Image Screen Saver");
  ASSERT_TRUE(inside);
  Input keys(display);
  // Centred on the primary monitor, at its own size: (900, 225) .. (1099, 374).
  auto opened = [&] { return Near(screen->pixel(901, 226), kRed) && Near(screen->pixel(1098, 373), kRed); };
  for (int tries = 0; tries < 3 && !opened(); ++tries) {
    keys.moveTo(inside->first + 210, inside->second + 267);
    keys.button(true);
    keys.button(false);
    keys.key(110);
    keys.key(25, true);
    Within(3s, opened);
  }
  ASSERT_TRUE(opened()) << lumadex::testing::ReadText(dir.file("config.log"));
  EXPECT_FALSE(windows->insideCorner("Lumadex32 Image Screen Saver")) << "the configuration window stays shown";
  // Neither framed nor moved: the picture is a window of the root, exactly
  // there, with nothing drawn around it.
  EXPECT_EQ(windows->topLevelsOfSize(200, 150), (std::vector<std::pair<int, int>>{{900, 225}}));
  EXPECT_FALSE(Near(screen->pixel(899, 300), kRed));
  EXPECT_TRUE(Near(screen->pixel(1000, 224), screen->pixel(1000, 380))) << "something is drawn above the picture";
  // A window that the manager maps over the picture, and gives the focus
  // to, stays below it (and Enter below still reaches the picture).
  windows->cover(800, 150, 500, 300);
  ASSERT_TRUE(Within(3s, [&] { return Near(screen->pixel(1250, 420), {255, 255, 255}); }))
      << "the covering window did not show";
  EXPECT_TRUE(Near(screen->pixel(1000, 300), kRed)) << "the picture went below a managed window";

  // Drag it so that its corner ends at (550, -40): a quarter of it on the
  // left monitor, left of the primary monitor's corner, and its top above
  // the desktop.
  drag(950, 265, 600, 0);
  ASSERT_TRUE(Within(5s, [&] { return Near(screen->pixel(551, 0), kRed) && Near(screen->pixel(749, 109), kRed); }));
  EXPECT_EQ(windows->topLevelsOfSize(200, 150), (std::vector<std::pair<int, int>>{{550, -40}}));
  // Relative to the primary monitor: corner (-50, -40), plus one.
  keys.enter();
  std::optional<queue::QueueEntry> entry;
  ASSERT_TRUE(Within(5s, [&] {
    entry = queue::ReadEntryRecord(queuePath, slot);
    return entry && entry->originX != 0;
  })) << "Enter stored nothing";
  EXPECT_EQ(entry->originX, -49);
  EXPECT_EQ(entry->originY, -39);
  EXPECT_TRUE(Within(5s, [&] { return windows->topLevelsOfSize(200, 150).empty(); }));
  EXPECT_TRUE(Within(5s, [&] { return windows->insideCorner("Lumadex32 Image Screen Saver").has_value(); }))
      << "the configuration window did not come back";

  // The saver paints it there on the primary monitor, (-49, -39) to
  // (150, 110): its lower right part, the left monitor showing none of it.
  windows->uncover();
  ::kill(config, SIGTERM);
  start(LUMADEX32_BIN, {"/S"}, "saver.log");
  ASSERT_TRUE(Within(15s, [&] { return Near(screen->pixel(601, 1), kRed) && Near(screen->pixel(700, 300), kGrey); }))
      << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_TRUE(Near(screen->pixel(750, 110), kRed));
  EXPECT_TRUE(Near(screen->pixel(751, 50), kGrey));
  EXPECT_TRUE(Near(screen->pixel(700, 111), kGrey));
  EXPECT_TRUE(Near(screen->pixel(580, 50), kGrey));
}

}  // namespace
}  // namespace lumadex
