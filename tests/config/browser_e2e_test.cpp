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
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "support/display_driver.h"
#include "support/private_session_bus.h"
#include "support/private_x_server.h"
#include "support/program_e2e.h"
#include "support/temp_dir.h"

namespace lumadex {
namespace {

using namespace std::chrono_literals;

using namespace lumadex::testing::keysym;
using lumadex::testing::Within;

// The display's pixels, windows and synthetic input.
class X : public lumadex::testing::DisplayDriver {
 public:
  using DisplayDriver::DisplayDriver;
  using Place = lumadex::testing::WindowPlace;
  bool red(int x, int y) {
    const lumadex::testing::Rgb c = pixel(x, y);
    return c.r > 180 && c.g < 60 && c.b < 60;
  }
};

constexpr const char* kUpdating = "Updating images";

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
    fillQueue(ctx);
    if (HasFatalFailure()) return;
    lumadex::testing::WriteSetting(dir, "QueueName", env.queueFilePath);
    lumadex::testing::WriteSetting(dir, "SCPropertyPage", "0");
    lumadex::testing::WriteSetting(dir, "ShowPreview", "False");
  }
  void TearDown() override { lumadex::testing::Stop(pid_); }
  // The queue: 100 small red pictures.
  virtual void fillQueue(queue::QueueContext& ctx) {
    auto bytes = imaging::StoreBmp(lumadex::testing::SolidPicture(64, 48, {230, 20, 20}));
    ASSERT_TRUE(bytes);
    for (int i = 1; i <= 100; ++i) {
      const std::string file = dir.file("p" + std::to_string(i) + ".bmp");
      lumadex::testing::WriteText(file, std::string(bytes->begin(), bytes->end()));
      queue::SplitPath(file, state.pathParts);
      ASSERT_EQ(queue::AddImage(ctx), -1);
    }
  }
  // Ctrl+T over the configuration window until a window of one of the
  // captions shows; that window.
  std::optional<X::Place> openBrowser(std::initializer_list<const char*> captions) {
    std::optional<X::Place> found;
    auto look = [&] {
      for (const char* c : captions)
        if ((found = xp->window(c))) return true;
      return false;
    };
    Within(20s, [&] {
      if (look()) return true;
      if (auto config = xp->window(kProgramTitle)) {
        xp->moveTo(config->x + config->w / 2, config->y + 10);
        xp->key('t', {kControl});
      }
      for (int i = 0; i < 30; ++i) {
        if (look()) return true;
        std::this_thread::sleep_for(10ms);
      }
      return false;
    });
    return found;
  }
  void start() {
    pid_ = lumadex::testing::StartProgram(LUMADEX32_BIN, {"/C"}, dir, display, busAddress, "config.log");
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
    xp->key('t', {kControl});
    std::this_thread::sleep_for(300ms);
    return (browser = xp->window("Image Thumbnails")).has_value();
  })) << lumadex::testing::ReadText(dir.file("config.log"));
  EXPECT_FALSE(xp->window(kProgramTitle)) << "the configuration window stays hidden while the browser is open";
  EXPECT_TRUE(Within(5s, [&] { return redCells(*browser) == 20; })) << redCells(*browser);

  // Select the first cell, Ctrl+D, and OK ("From Queue Only").
  xp->click(browser->x + 44, browser->y + (browser->h - 400) + 44);
  std::this_thread::sleep_for(300ms);
  xp->key('d', {kControl});
  ASSERT_TRUE(Within(5s, [&] { return xp->window("Delete Image").has_value(); }));
  xp->key(kReturn);
  EXPECT_TRUE(Within(5s, [&] {
    queue::QueueState fresh;
    queue::QueueHeader h;
    return queue::ReadHeader(fresh, env.queueFilePath, h) && h.count == 99;
  }));
  EXPECT_TRUE(std::filesystem::exists(dir.file("p1.bmp")));
}

// Thumbnails of large photographs, none made yet: the browser says
// "Updating images" for a few seconds after it opens. The pictures are noise,
// so that each one costs a real decode (a plain colour decodes at a reduced
// scale in a few milliseconds, and the whole load could end before the Esc
// arrives); the twenty entries are hard links to one file.
class BrowserCancelE2E : public BrowserE2E {
 protected:
  void fillQueue(queue::QueueContext& ctx) override {
    imaging::Image noise = lumadex::testing::SolidPicture(4000, 3000, {0, 0, 0});
    std::uint32_t seed = 12345;
    for (size_t i = 0; i < noise.pixels.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      if (i % 4 != 3) noise.pixels[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    auto bytes = imaging::StoreJpeg(noise, 95);
    ASSERT_TRUE(bytes);
    const std::string first = dir.file("big1.jpg");
    lumadex::testing::WriteText(first, std::string(bytes->begin(), bytes->end()));
    for (int i = 1; i <= 20; ++i) {
      const std::string file = dir.file("big" + std::to_string(i) + ".jpg");
      if (i > 1) std::filesystem::create_hard_link(first, file);
      queue::SplitPath(file, state.pathParts);
      ASSERT_EQ(queue::AddImage(ctx), -1);
    }
  }
};

TEST_F(BrowserCancelE2E, EscWhileUpdatingImagesClosesTheBrowserAndCtrlTOpensItAgain) {
  start();
  ASSERT_TRUE(Within(20s, [&] { return xp->window(kProgramTitle).has_value(); }))
      << lumadex::testing::ReadText(dir.file("config.log"));
  std::this_thread::sleep_for(1s);  // the list fills
  std::optional<X::Place> updating = openBrowser({kUpdating});
  ASSERT_TRUE(updating) << "the browser was never seen loading";
  xp->moveTo(updating->x + updating->w / 2, updating->y + updating->h / 2);
  xp->focus(updating->id);
  xp->key(kEscape);
  EXPECT_TRUE(Within(5s, [&] { return !xp->window(kUpdating) && !xp->window("Image Thumbnails"); }))
      << "the browser stays on screen";
  EXPECT_TRUE(Within(5s, [&] { return xp->window(kProgramTitle).has_value(); }))
      << "the configuration window did not come back";
  EXPECT_TRUE(openBrowser({kUpdating, "Image Thumbnails"})) << "Ctrl+T does not open the browser again";
}

}  // namespace
}  // namespace lumadex
