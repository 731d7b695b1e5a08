// SPDX-License-Identifier: GPL-3.0-or-later
// "/C" end to end with the real program on an X server and a session bus of
// the test's own: the window starts exactly one pane child that draws the
// queue's pictures inside the pane, a change of background reaches the pane,
// closing the window ends the child, a second "/C" ends at once, the
// companion's window brings up the note, the queue list's keys change the
// queue file, and the keys alone add pictures through the file chooser.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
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

struct Rgb8 {
  int r, g, b;
};
bool Near(Rgb8 a, Rgb8 b) { return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12; }

imaging::Image Solid(int w, int h, Rgb8 c) {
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

// Polls a condition until it holds or the limit passes.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& holds) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (holds()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return holds();
}

class X {
 public:
  explicit X(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return;
    }
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  }
  ~X() {
    if (c_) xcb_disconnect(c_);
  }
  bool ok() const { return c_ != nullptr; }
  Rgb8 pixel(int x, int y) {
    auto* r = xcb_get_image_reply(c_,
                                  xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, static_cast<int16_t>(x),
                                                static_cast<int16_t>(y), 1, 1, ~0u),
                                  nullptr);
    if (!r) return {-1, -1, -1};
    const std::uint8_t* d = xcb_get_image_data(r);
    Rgb8 out{d[2], d[1], d[0]};
    std::free(r);
    return out;
  }
  // How many pixels of the area are dark (text).
  int darkPixels(int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; j += 2)
      for (int i = x; i < x + w; i += 2) {
        Rgb8 p = pixel(i, j);
        if (p.r + p.g + p.b < 200) ++n;
      }
    return n;
  }
  // The root position of a window's top-left corner, or nothing when it is gone.
  std::optional<std::pair<int, int>> rootPosition(std::uint32_t window) {
    auto* r = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, screen_->root, 0, 0), nullptr);
    if (!r) return std::nullopt;
    std::pair<int, int> p{r->dst_x, r->dst_y};
    std::free(r);
    return p;
  }
  void click(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
  }
  // Presses and releases the key of a keysym, with Ctrl or Shift held when
  // asked.
  void key(std::uint32_t keysym, bool ctrl = false, bool shift = false) {
    const std::uint8_t code = keycode(keysym), control = keycode(0xffe3), shiftKey = keycode(0xffe1);
    if (ctrl) xcb_test_fake_input(c_, XCB_KEY_PRESS, control, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (shift) xcb_test_fake_input(c_, XCB_KEY_PRESS, shiftKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (shift) xcb_test_fake_input(c_, XCB_KEY_RELEASE, shiftKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (ctrl) xcb_test_fake_input(c_, XCB_KEY_RELEASE, control, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
  }
  // The first keycode that gives the keysym, from the server's keyboard map.
  std::uint8_t keycode(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    auto* r = xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, static_cast<xcb_keycode_t>(first), static_cast<std::uint8_t>(count)), nullptr);
    if (!r) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    std::uint8_t found = 0;
    for (int k = 0; k < count && !found; ++k)
      for (int j = 0; j < r->keysyms_per_keycode; ++j)
        if (syms[k * r->keysyms_per_keycode + j] == keysym) {
          found = static_cast<std::uint8_t>(first + k);
          break;
        }
    std::free(r);
    return found;
  }
  // A mapped top-level window with this caption.
  std::uint32_t captionedWindow(const std::string& caption) {
    xcb_window_t win = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, screen_->root, 900, 700, 60, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(caption.size()), caption.data());
    xcb_map_window(c_, win);
    xcb_flush(c_);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return win;
  }
  // A window with this caption is shown.
  bool shows(const std::string& caption) {
    return lumadex::testing::ShownWindowCorner(c_, screen_->root, caption).has_value();
  }
  void destroy(std::uint32_t win) {
    xcb_destroy_window(c_, win);
    xcb_flush(c_);
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
};

std::vector<std::string> ReadNulSeparated(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == '\0') {
      out.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// A pane child of ours: its process id and the pane's window id.
struct PaneChild {
  pid_t pid;
  std::uint32_t pane;
};

// The pane children running on this display: our program with "/w" and the
// pane's id directly after it.
std::vector<PaneChild> PaneChildren(const std::string& display) {
  std::vector<PaneChild> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    auto argv = ReadNulSeparated(e.path().string() + "/cmdline");
    if (argv.size() != 2 || argv[0] != LUMADEX32_BIN || argv[1].size() < 3 || argv[1].compare(0, 2, "/w") != 0 ||
        !std::isdigit(static_cast<unsigned char>(argv[1][2])))
      continue;
    bool ours = false;
    for (const std::string& v : ReadNulSeparated(e.path().string() + "/environ")) ours |= v == "DISPLAY=" + display;
    if (ours) out.push_back({std::stoi(name), static_cast<std::uint32_t>(std::stoul(argv[1].substr(2)))});
  }
  return out;
}

class ConfigE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    display = server.start();
    if (display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    busAddress = bus.start(dir.path());
    xp = std::make_unique<X>(display);
    if (!xp->ok()) GTEST_SKIP() << "no X display could be opened";
    const Rgb8 colours[] = {{220, 20, 20}, {20, 200, 30}, {30, 40, 210}};
    Environment env;
    env.screenWidthPx = 1024;
    env.screenHeightPx = 768;
    env.windowsDirectory = dir.path();
    env.queueFilePath = dir.file("show.qu2");
    queue::QueueState state;
    platform::ScriptedDialogs boxes;
    queue::QueueContext ctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
    ASSERT_TRUE(queue::OpenCurrentQueue(ctx));
    for (int i = 0; i < 3; ++i) {
      std::string file = dir.file("p" + std::to_string(i) + ".bmp");
      auto bytes = imaging::StoreBmp(Solid(200, 150, colours[i]));
      ASSERT_TRUE(bytes);
      lumadex::testing::WriteText(file, std::string(bytes->begin(), bytes->end()));
      queue::SplitPath(file, state.pathParts);
      ASSERT_EQ(queue::AddImage(ctx), -1);
    }
    state.header.order = 1;
    state.header.smallMethod = state.header.largeMethod = 2;  // own size: the pane keeps a border
    ASSERT_TRUE(queue::WriteHeaderRetry(state, env.queueFilePath, state.header));
    set("QueueName", env.queueFilePath);
    set("EffectNumber", "0");  // painted at once
    set("EnterImage", "Next");
    set("ShowPreview", "True");
    set("SCPropertyPage", "1");
  }
  void set(const std::string& name, const std::string& value, const char* section = "Lumadex32") {
    platform::FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    platform::WriteAppSetting(reg, "Halvoran", section, name, value);
  }
  pid_t start(const std::string& args, const std::string& log) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      // The desktop's look and scaling stay out: the test reads pixels at
      // known places.
      for (const char* v : {"XDG_CURRENT_DESKTOP", "PULSE_SERVER", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME",
                            "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        ::unsetenv(v);
      if (FILE* f = std::freopen(dir.file(log).c_str(), "w", stderr)) (void)f;
      if (args.empty())
        ::execl(LUMADEX32_BIN, LUMADEX32_BIN, static_cast<char*>(nullptr));
      else
        ::execl(LUMADEX32_BIN, LUMADEX32_BIN, args.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static bool Ended(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == pid; }
  // The output of "lumadex-tool queue ARGS".
  std::string tool(const std::string& args) {
    std::string out;
    if (FILE* p = ::popen((std::string(LUMADEX_TOOL_BIN) + " queue " + args + " 2>&1").c_str(), "r")) {
      char buf[512];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      ::pclose(p);
    }
    return out;
  }
  std::string logs() {
    return lumadex::testing::ReadText(dir.file("config.log")) + lumadex::testing::ReadText(dir.file("second.log"));
  }
  // Starts "/C" (or the program with no argument) and waits for its one
  // pane child; fills paneX, paneY.
  void openWindow(const std::string& args = "/C") {
    config_ = start(args, "config.log");
    ASSERT_TRUE(Within(20s, [&] { return !PaneChildren(display).empty(); })) << logs();
    std::this_thread::sleep_for(500ms);
    auto children = PaneChildren(display);
    ASSERT_EQ(children.size(), 1u);
    child = children[0];
    auto pos = xp->rootPosition(child.pane);
    ASSERT_TRUE(pos);
    paneX = pos->first;
    paneY = pos->second;
  }
  Rgb8 paneCentre() { return xp->pixel(paneX + 76, paneY + 57); }
  Rgb8 paneCorner() { return xp->pixel(paneX + 2, paneY + 2); }
  // A point of the window's client area, on the screen.
  std::pair<int, int> client(int x, int y) { return {paneX - 37 + x, paneY - 58 + y}; }
  bool paneShowsAPicture() {
    Rgb8 c = paneCentre();
    return Near(c, {220, 20, 20}) || Near(c, {20, 200, 30}) || Near(c, {30, 40, 210});
  }
  void TearDown() override {
    for (pid_t* p : {&config_, &second_})
      if (*p > 0 && !Ended(*p)) {
        ::kill(*p, SIGKILL);
        ::waitpid(*p, nullptr, 0);
      }
    for (const PaneChild& c : PaneChildren(display)) ::kill(c.pid, SIGKILL);
  }

  lumadex::testing::TempDir dir;
  lumadex::testing::PrivateXServer server;
  lumadex::testing::PrivateSessionBus bus;
  std::string display, busAddress;
  std::unique_ptr<X> xp;
  pid_t config_ = -1, second_ = -1;
  PaneChild child{};
  int paneX = 0, paneY = 0;
};

TEST_F(ConfigE2E, WindowRunsOnePaneChildThatFollowsTheSettingsAndEndsWithTheWindow) {
  openWindow();
  // The child draws the queue's pictures inside the pane, on the desktop
  // colour.
  ASSERT_TRUE(Within(15s, [&] { return paneShowsAPicture(); })) << logs();
  EXPECT_TRUE(Near(paneCorner(), {192, 192, 192}));

  // A second "/C" finds the window and ends without another pane.
  second_ = start("/C", "second.log");
  EXPECT_TRUE(Within(10s, [&] { return Ended(second_); }));
  EXPECT_EQ(PaneChildren(display).size(), 1u);

  // "Black" on the "Entry" page (page + inner frame + option, plus half the
  // option's height): the child shows it within two cycles.
  auto [bx, by] = client(5 + 25 + 185 + 8, 215 + (179 - 158) / 2 + 62 + 9);
  xp->click(bx, by);
  EXPECT_TRUE(Within(12s, [&] { return Near(paneCorner(), {0, 0, 0}) && paneShowsAPicture(); })) << logs();

  // OK closes the window; the child ends within a cycle.
  auto [ox, oy] = client(500 + 15, 285 + 13);
  xp->click(ox, oy);
  EXPECT_TRUE(Within(5s, [&] { return Ended(config_); })) << logs();
  EXPECT_TRUE(Within(8s, [&] { return ::kill(child.pid, 0) != 0; })) << "the pane child outlived its window";
}

TEST_F(ConfigE2E, ABareStartOpensTheWindowToo) {
  openWindow("");
  EXPECT_TRUE(Within(15s, [&] { return paneShowsAPicture(); })) << logs();
}

TEST_F(ConfigE2E, CompanionWindowOnTheSameQueueBringsUpTheNote) {
  openWindow();
  const auto [nx, ny] = client(275, 23);
  const auto [fx, fy] = client(220, 70);  // the properties frame's left edge
  // The panel's captions ("Resizing:", "Tiling:"...) stand left of where
  // the note goes; the note hides them with the frame.
  const auto [lx, ly] = client(224, 50);
  auto panelCaptions = [&, lx = lx, ly = ly] { return xp->darkPixels(lx, ly, 48, 100); };
  ASSERT_TRUE(Within(5s, [&] { return panelCaptions() > 20; })) << logs();
  const Rgb8 frameEdge = xp->pixel(fx, fy);
  const Rgb8 face = xp->pixel(fx - 3, fy);
  ASSERT_FALSE(Near(frameEdge, face)) << "the properties frame is not drawn";

  set("QueueName", upperAscii(dir.file("show.qu2")), "Ostrel32");
  const std::uint32_t companion = xp->captionedWindow("Ostrel32 Wallpaper Manager");
  EXPECT_TRUE(Within(3s, [&] { return panelCaptions() == 0; })) << "the panel is still shown";
  EXPECT_TRUE(xp->darkPixels(nx, ny, 181, 130) > 20) << "no note";
  EXPECT_TRUE(Near(xp->pixel(fx, fy), face)) << "the properties frame is still shown";

  xp->destroy(companion);
  EXPECT_TRUE(Within(3s, [&] { return panelCaptions() > 20; }));
  EXPECT_TRUE(Near(xp->pixel(fx, fy), frameEdge));
}

TEST_F(ConfigE2E, QueueListKeysChangeTheQueueFile) {
  set("SCPropertyPage", "0");
  openWindow();
  const std::string path = dir.file("show.qu2");
  const std::string before = tool("list " + path);
  ASSERT_NE(before.find("p0.bmp"), std::string::npos) << before;
  // A click on the list's rows, then Home: the first row alone is selected.
  const auto [lx, ly] = client(5 + 55 + 150, 215 + 12 + 40);
  xp->click(lx, ly);
  std::this_thread::sleep_for(300ms);
  xp->key(0xff50);  // Home
  std::this_thread::sleep_for(200ms);
  xp->key(0xffff);  // Delete: the question about p0.bmp comes up
  std::this_thread::sleep_for(800ms);
  xp->key(0xff0d);  // Return: its default answer, from the queue only
  EXPECT_TRUE(Within(5s, [&] {
    const std::string now = tool("list " + path);
    return now.find("p0.bmp") == std::string::npos && now.find("p1.bmp") != std::string::npos &&
           now.find("p2.bmp") != std::string::npos;
  })) << tool("list " + path) << logs();
  EXPECT_TRUE(std::filesystem::exists(dir.file("p0.bmp")));

  // Ctrl+R: the queue's order becomes random.
  ASSERT_NE(tool("info " + path).find("Order: 1"), std::string::npos);
  xp->key('r', true);
  EXPECT_TRUE(Within(5s, [&] { return tool("info " + path).find("Order: 2") != std::string::npos; }))
      << tool("info " + path) << logs();
}

// Ctrl+A opens the chooser in the queue's image folder; Tab, Home,
// Shift+Down pick both files there and Enter adds them.
TEST_F(ConfigE2E, KeysAloneAddTwoPicturesThroughTheChooser) {
  const std::string folder = dir.file("new");
  for (const char* name : {"a.bmp", "b.bmp"}) {
    auto bytes = imaging::StoreBmp(Solid(40, 30, {10, 10, 10}));
    ASSERT_TRUE(bytes);
    lumadex::testing::WriteText(folder + "/" + name, std::string(bytes->begin(), bytes->end()));
  }
  const std::string path = dir.file("show.qu2");
  {
    queue::QueueState state;
    auto header = queue::ReadHeaderRecord(path);
    ASSERT_TRUE(header);
    header->imageFolder = folder + "/";
    ASSERT_TRUE(queue::WriteHeaderRetry(state, path, *header));
  }
  set("SCPropertyPage", "0");
  openWindow();
  xp->key('a', true);
  ASSERT_TRUE(Within(10s, [&] { return xp->shows("Add Image"); })) << logs();
  std::this_thread::sleep_for(300ms);
  xp->key(0xff09);  // Tab: from the name box to the file list
  auto added = [&] {
    const std::string now = tool("list " + path);
    return now.find(folder + "/a.bmp") != std::string::npos && now.find(folder + "/b.bmp") != std::string::npos;
  };
  // The list fills once the folder has been read: until then the keys find
  // no file and the chooser stays open, so they are pressed again.
  for (int tries = 0; tries < 5 && xp->shows("Add Image"); ++tries) {
    std::this_thread::sleep_for(300ms);
    xp->key(0xff50);  // Home
    xp->key(0xff54, false, true);  // Shift+Down
    std::this_thread::sleep_for(200ms);
    xp->key(0xff0d);  // Return
    if (Within(2s, added)) break;
  }
  EXPECT_TRUE(added()) << tool("list " + path) << logs();
  EXPECT_FALSE(xp->shows("Add Image"));
}

}  // namespace
}  // namespace lumadex
