// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail browser end to end with the real program on an X server of
// the test's own: Ctrl+T on a queue of 100 pictures shows twenty
// thumbnails, and deleting one there takes it out of the queue file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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

bool Within(std::chrono::milliseconds limit, const std::function<bool()>& holds) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (holds()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return holds();
}

// Keycodes of the X server's standard keymap.
constexpr std::uint8_t kControl = 37, kReturn = 36, kT = 28, kD = 40;

// The display's pixels, windows and synthetic input.
class X : public lumadex::testing::ScreenReader {
 public:
  using ScreenReader::ScreenReader;
  bool red(int x, int y) {
    const lumadex::testing::Rgb c = pixel(x, y);
    return c.r > 180 && c.g < 60 && c.b < 60;
  }
  // A mapped top-level window whose caption is `caption`: its root position and size.
  struct Place {
    int x, y, w, h;
  };
  std::optional<Place> window(const std::string& caption) {
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
    if (!tree) return std::nullopt;
    std::optional<Place> found;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
      auto* attr = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, kids[i]), nullptr);
      const bool mapped = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attr);
      if (!mapped) continue;
      auto* name = xcb_get_property_reply(
          c_, xcb_get_property(c_, 0, kids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
      if (!name) continue;
      const std::string text(static_cast<const char*>(xcb_get_property_value(name)),
                             static_cast<size_t>(xcb_get_property_value_length(name)));
      std::free(name);
      if (text != caption) continue;
      auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, kids[i]), nullptr);
      if (g) found = Place{g->x, g->y, g->width, g->height};
      std::free(g);
    }
    std::free(tree);
    return found;
  }
  void moveTo(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    xcb_flush(c_);
  }
  void click(int x, int y) {
    moveTo(x, y);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
  }
  void key(std::uint8_t code, bool control = false) {
    if (control) xcb_test_fake_input(c_, XCB_KEY_PRESS, kControl, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (control) xcb_test_fake_input(c_, XCB_KEY_RELEASE, kControl, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
  }

};

imaging::Image Red(int w, int h) {
  imaging::Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = 24;
  img.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = 20;
    img.pixels[i + 1] = 20;
    img.pixels[i + 2] = 230;
    img.pixels[i + 3] = 255;
  }
  return img;
}

class BrowserE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    display = server.start();
    if (display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    busAddress = bus.start(dir.path());
    xp = std::make_unique<X>(display);
    if (!xp->ok()) GTEST_SKIP() << "no X display could be opened";
    env.screenWidthPx = 1024;
    env.screenHeightPx = 768;
    env.windowsDirectory = dir.path();
    env.queueFilePath = dir.file("show.qu2");
    queue::QueueContext ctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
    ASSERT_TRUE(queue::OpenCurrentQueue(ctx));
    auto bytes = imaging::StoreBmp(Red(64, 48));
    ASSERT_TRUE(bytes);
    for (int i = 1; i <= 100; ++i) {
      const std::string file = dir.file("p" + std::to_string(i) + ".bmp");
      lumadex::testing::WriteText(file, std::string(bytes->begin(), bytes->end()));
      queue::SplitPath(file, state.pathParts);
      ASSERT_EQ(queue::AddImage(ctx), -1);
    }
    platform::FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", "QueueName", env.queueFilePath);
    platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", "SCPropertyPage", "0");
    platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", "ShowPreview", "False");
  }
  void TearDown() override {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) != pid_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void start() {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      for (const char* v : {"XDG_CURRENT_DESKTOP", "PULSE_SERVER", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME",
                            "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        ::unsetenv(v);
      if (FILE* f = std::freopen(dir.file("config.log").c_str(), "w", stderr)) (void)f;
      ::execl(LUMADEX32_BIN, LUMADEX32_BIN, "/C", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // How many of the twenty cells show a red thumbnail.
  int redCells(const X::Place& w) {
    const int top = w.h - 400;  // below the menu bar
    int n = 0;
    for (int k = 0; k < 20; ++k)
      n += xp->red(w.x + (k % 5) * 88 + 44, w.y + top + (k / 5) * 100 + 44) ? 1 : 0;
    return n;
  }

  lumadex::testing::TempDir dir;
  lumadex::testing::PrivateXServer server;
  lumadex::testing::PrivateSessionBus bus;
  std::string display, busAddress;
  std::unique_ptr<X> xp;
  Environment env;
  queue::QueueState state;
  platform::ScriptedDialogs boxes;
  pid_t pid_ = -1;
};

TEST_F(BrowserE2E, CtrlTShowsTwentyThumbnailsAndDeleteTakesOneOutOfTheQueueFile) {
  start();
  std::optional<X::Place> config;
  ASSERT_TRUE(Within(20s, [&] { return (config = xp->window(kProgramTitle)).has_value(); }))
      << lumadex::testing::ReadText(dir.file("config.log"));
  std::this_thread::sleep_for(1500ms);  // the list fills
  xp->moveTo(config->x + config->w / 2, config->y + 10);
  std::optional<X::Place> browser;
  ASSERT_TRUE(Within(20s, [&] {
    if (!xp->window(kProgramTitle)) return (browser = xp->window("Image Thumbnails")).has_value();
    xp->key(kT, true);
    std::this_thread::sleep_for(300ms);
    return (browser = xp->window("Image Thumbnails")).has_value();
  })) << lumadex::testing::ReadText(dir.file("config.log"));
  EXPECT_FALSE(xp->window(kProgramTitle)) << "the configuration window stays hidden while the browser is open";
  EXPECT_TRUE(Within(5s, [&] { return redCells(*browser) == 20; })) << redCells(*browser);

  // Select the first cell, Ctrl+D, and OK ("From Queue Only").
  xp->click(browser->x + 44, browser->y + (browser->h - 400) + 44);
  std::this_thread::sleep_for(300ms);
  xp->key(kD, true);
  ASSERT_TRUE(Within(5s, [&] { return xp->window("Delete Image").has_value(); }));
  xp->key(kReturn);
  EXPECT_TRUE(Within(5s, [&] {
    queue::QueueState fresh;
    queue::QueueHeader h;
    return queue::ReadHeader(fresh, env.queueFilePath, h) && h.count == 99;
  }));
  EXPECT_TRUE(std::filesystem::exists(dir.file("p1.bmp")));
}

}  // namespace
}  // namespace lumadex
