// SPDX-License-Identifier: GPL-3.0-or-later
// "/S" end to end on the X display the suite runs in: the real program
// shows the queue's first picture centred on the background colour, the
// next after a change, and ends on a key or on enough mouse-move events.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/password.h"
#include "queue/folder_sync.h"
#include "queue/follow_store.h"
#include "queue/record_io.h"
#include "support/display_driver.h"
#include "support/private_session_bus.h"
#include "support/private_x_server.h"
#include "support/program_e2e.h"

namespace lumadex {
namespace {

using namespace std::chrono_literals;

using lumadex::testing::Near;
using lumadex::testing::Rgb;
using lumadex::testing::Within;

class X : public lumadex::testing::DisplayDriver {
 public:
  using DisplayDriver::DisplayDriver;
  // True when this client can grab the keyboard now (and lets it go again).
  bool canGrabKeyboard() {
    auto* r = xcb_grab_keyboard_reply(
        c_, xcb_grab_keyboard(c_, 0, screen_->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    if (ok) xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    return ok;
  }
  // A plain top-level window of our own, mapped, as a preview's host.
  std::uint32_t createWindow(int w, int h) {
    xcb_window_t win = xcb_generate_id(c_);
    std::uint32_t values[] = {screen_->white_pixel};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, screen_->root, 10, 10, static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    xcb_map_window(c_, win);
    xcb_flush(c_);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return win;
  }
  void unmapWindow(std::uint32_t win) {
    xcb_unmap_window(c_, win);
    xcb_flush(c_);
  }
  void mapWindow(std::uint32_t win) {
    xcb_map_window(c_, win);
    xcb_flush(c_);
  }
  void destroyWindow(std::uint32_t win) {
    xcb_destroy_window(c_, win);
    xcb_flush(c_);
  }
  // The top-level windows shown on the screen, but for `except`.
  std::vector<std::uint32_t> shownTopLevels(std::uint32_t except = 0) {
    std::vector<std::uint32_t> out;
    auto* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
    if (!t) return out;
    xcb_window_t* k = xcb_query_tree_children(t);
    for (int i = 0; i < xcb_query_tree_children_length(t); ++i) {
      auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, k[i]), nullptr);
      if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && k[i] != except) out.push_back(k[i]);
      std::free(a);
    }
    std::free(t);
    return out;
  }
};

class SaverE2E : public ::testing::Test {
 protected:
  // The size of the test's screen.
  virtual std::string screenSize() const { return "1024x768x24"; }
  void SetUp() override {
    std::string display = server.start(screenSize());
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    else if (!std::getenv("DISPLAY")) GTEST_SKIP() << "Xvfb could not be started and there is no X display";
    display_ = std::getenv("DISPLAY");
    busAddress_ = bus_.start(dir.path());
    xp = std::make_unique<X>(display_);
    if (!xp->ok()) GTEST_SKIP() << "no X display could be opened";
    // Three solid pictures, shown at their own size, in queue order.
    queuePath_ = dir.file("show.qu2");
    ASSERT_TRUE(lumadex::testing::MakeSolidQueue(dir, queuePath_, {{220, 20, 20}, {20, 200, 30}, {30, 40, 210}},
                                                 200, 150, xp->width(), xp->height()));
    set("QueueName", queuePath_);
    set("EffectNumber", "0");  // painted at once
    set("EnterImage", "Next");
  }
  // Every picture is resized in proportion to the screen it is shown on.
  void fitToScreen() {
    auto header = queue::ReadHeaderRecord(queuePath_);
    ASSERT_TRUE(header);
    header->smallMethod = header->largeMethod = 0;
    header->smallTarget = header->largeTarget = 0;
    queue::QueueState state;
    ASSERT_TRUE(queue::WriteHeaderRetry(state, queuePath_, *header));
  }
  // Switches password protection on and sets no password.
  void protectWithoutPassword() {
    platform::FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    ASSERT_TRUE(platform::ScreenSaverPassword(reg).setProtection(true));
  }
  // Switches password protection on with `password`.
  void protect(const std::string& password) {
    platform::FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    platform::ScreenSaverPassword pw(reg);
    ASSERT_EQ(pw.change("", password, password), platform::ChangeResult::Changed);
    ASSERT_TRUE(pw.setProtection(true));
  }
  // A new queue of these pictures in the test's folder; its path.
  std::string queueOf(const std::string& name, const std::vector<std::string>& pictures) {
    Environment env;
    env.windowsDirectory = dir.path();
    env.queueFilePath = dir.file(name);
    queue::QueueState state;
    platform::ScriptedDialogs boxes;
    queue::QueueContext ctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
    EXPECT_TRUE(queue::OpenCurrentQueue(ctx));
    for (const std::string& picture : pictures) {
      queue::SplitPath(picture, state.pathParts);
      EXPECT_EQ(queue::AddImage(ctx), -1) << picture;
    }
    return env.queueFilePath;
  }
  // A queue with no entries; its path.
  std::string emptyQueue() { return queueOf("empty.qu2", {}); }
  void set(const std::string& name, const std::string& value) { lumadex::testing::WriteSetting(dir, name, value); }
  // The program runs on a GNOME desktop whose "gsettings" is this script.
  void onGnomeWithItsSettingsTool(const std::string& script) {
    std::string bin = dir.file("bin");
    lumadex::testing::WriteText(bin + "/gsettings", script);
    std::filesystem::permissions(bin + "/gsettings", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    extraEnv_ = {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"PATH", bin + ":" + (path ? path : "/usr/bin:/bin")}};
  }
  void start(const std::string& args = "/S", const std::string& hostEnv = "", const std::string& dataHome = "") {
    std::vector<std::pair<std::string, std::string>> env;
    if (!hostEnv.empty()) env.emplace_back("XSCREENSAVER_WINDOW", hostEnv);
    if (!dataHome.empty()) env.emplace_back("XDG_DATA_HOME", dataHome);
    env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
    pid_ = lumadex::testing::StartProgram(LUMADEX32_BIN, {args}, dir, display_, busAddress_, "saver.log", env);
  }
  bool running() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  bool endsWithin(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (!running()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  bool centreBecomes(Rgb want, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Near(xp->pixel(xp->width() / 2, xp->height() / 2), want)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  void TearDown() override {
    if (pid_ > 0 && running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  lumadex::testing::TempDir dir;
  lumadex::testing::PrivateXServer server;
  lumadex::testing::PrivateSessionBus bus_;
  std::string display_, busAddress_;
  std::vector<std::pair<std::string, std::string>> extraEnv_;  // set in the program's environment
  std::unique_ptr<X> xp;
  pid_t pid_ = -1;
  std::string queuePath_;
};

TEST_F(SaverE2E, ShowsThePicturesInTurnAndEndsOnAKey) {
  set("SCTime", "1");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  // Centred, at its own size, on the desktop colour (192 grey by default).
  EXPECT_TRUE(Near(xp->pixel(xp->width() / 2 - 99, xp->height() / 2 - 74), {220, 20, 20}));
  EXPECT_TRUE(Near(xp->pixel(5, 5), {192, 192, 192}));
  EXPECT_TRUE(Near(xp->pixel(xp->width() / 2 - 105, xp->height() / 2), {192, 192, 192}));
  EXPECT_TRUE(centreBecomes({20, 200, 30}, 10s));
  EXPECT_TRUE(running());
  xp->key('a');
  EXPECT_TRUE(endsWithin(5s));
}

// The notice of a session that cannot lock stays across the top while
// the next picture comes in, frame by frame.
TEST_F(SaverE2E, TheNoticeStaysOverEveryFrameOfATransition) {
  set("SCTime", "1");
  set("EffectNumber", "3");  // top to bottom, many frames
  set("ChangeEffect", "1");
  protectWithoutPassword();
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  ASSERT_TRUE(Within(2s, [&] { return Near(xp->pixel(xp->width() - 5, 5), {255, 255, 225}); }));
  int looks = 0, covered = 0;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end && !Near(xp->pixel(xp->width() / 2, xp->height() / 2), {20, 200, 30})) {
    ++looks;
    covered += !Near(xp->pixel(xp->width() - 5, 5), {255, 255, 225});
  }
  EXPECT_GT(looks, 0);
  EXPECT_EQ(covered, 0) << "the notice was covered in " << covered << " of " << looks << " looks";
}

// Transition frames go to the screen straight from the saver's shared
// memory, past the toolkit's own copy of the window: where another window
// covered the saver and goes, the picture shown now comes back, not what
// the toolkit last painted (the grey backdrop).
TEST_F(SaverE2E, WhereAnotherWindowWentThePictureShownNowComesBack) {
  set("SCTime", "30");
  set("EffectNumber", "3");  // top to bottom, many frames
  set("ChangeEffect", "1");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  std::this_thread::sleep_for(2s);  // the transition is over
  const std::uint32_t cover = xp->createWindow(xp->width() - 20, xp->height() - 20);
  EXPECT_TRUE(centreBecomes({255, 255, 255}, 2s)) << "the other window never covered the saver";
  xp->destroyWindow(cover);
  EXPECT_TRUE(centreBecomes({220, 20, 20}, 2s));
  EXPECT_TRUE(Near(xp->pixel(xp->width() / 2 - 99, xp->height() / 2 - 74), {220, 20, 20}));
  EXPECT_TRUE(Near(xp->pixel(5, 5), {192, 192, 192}));
  EXPECT_TRUE(running());
}

// The first picture's decoder is a stand-in AVIF module that works for
// five seconds in one call: a key while it works ends the saver at once,
// long before the decoder is done.
TEST_F(SaverE2E, AKeyDuringALongSingleCallDecodeEndsTheSaverAtOnce) {
  const char ftyp[] = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0, 0, 0,
                       'a', 'v', 'i', 'f', 'm', 'i', 'f', '1'};
  lumadex::testing::WriteText(dir.file("large.avif"), std::string(ftyp, sizeof ftyp));
  set("QueueName", queueOf("slow.qu2", {dir.file("large.avif")}));
  const std::string mark = dir.file("decoding");
  extraEnv_ = {{"LUMADEX32_MODULE_DIR", LUMADEX_STAND_IN_MODULE_DIR}, {"LUMADEX_TEST_STAND_IN_MARK", mark}};
  start();
  ASSERT_TRUE(Within(20s, [&] { return std::filesystem::exists(mark) || !running(); }))
      << lumadex::testing::ReadText(dir.file("saver.log"));
  ASSERT_TRUE(running()) << lumadex::testing::ReadText(dir.file("saver.log"));
  const auto keyAt = std::chrono::steady_clock::now();
  xp->key('a');
  ASSERT_TRUE(endsWithin(3s)) << "the saver waited for the decoder";
  EXPECT_LT(std::chrono::steady_clock::now() - keyAt, 1500ms);
}

TEST_F(SaverE2E, EighthMouseMoveEndsTheSessionAtSensitivitySix) {
  set("SCTime", "20");
  set("EnterTimer", "Off");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  std::this_thread::sleep_for(300ms);
  for (int i = 1; i <= 7; ++i) {
    xp->moveTo(100 + 13 * i, 100 + 7 * i);
    std::this_thread::sleep_for(120ms);
  }
  EXPECT_FALSE(endsWithin(1s)) << "seven moves ended it";
  xp->moveTo(400, 300);
  EXPECT_TRUE(endsWithin(5s)) << "the eighth move did not end it";
}

TEST_F(SaverE2E, LastPictureBecomesTheRootWallpaper) {
  set("SCTime", "20");
  set("SetWallpaper", "True");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->key('a');
  ASSERT_TRUE(endsWithin(10s));
  // With no desktop of its own here, the picture is set on the X root
  // window, centred on the desktop colour, and the bitmap is kept.
  EXPECT_TRUE(centreBecomes({220, 20, 20}, 5s));
  EXPECT_TRUE(std::filesystem::exists(dir.file("data/lumadex32/ostrel32.bmp")));
  platform::FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
  platform::MemoryRegistryStore machine;
  platform::Registry reg{user, machine};
  EXPECT_EQ(platform::ReadRegistryValue(reg, platform::RegRoot::CurrentUser, "Control Panel\\Desktop", "Wallpaper"),
            dir.file("data/lumadex32/ostrel32.bmp"));
  EXPECT_EQ(platform::ReadRegistryValue(reg, platform::RegRoot::CurrentUser, "Control Panel\\Desktop", "TileWallpaper"),
            "0");
}

// A desktop's settings tool may take seconds; the screen is given back
// before it runs, and the hand-off is bounded.
TEST_F(SaverE2E, TheScreenIsGivenBackBeforeASlowWallpaperHandOff) {
  set("SCTime", "20");
  set("SetWallpaper", "True");
  onGnomeWithItsSettingsTool("#!/bin/sh\nsleep 3\n");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->key('a');
  EXPECT_TRUE(Within(1s, [&] { return xp->shownTopLevels().empty() && xp->canGrabKeyboard(); }))
      << "the saver's window stayed while the desktop was told";
  EXPECT_TRUE(endsWithin(10s));
}

// In a protected session the guard gives the screen back at the right
// password and then waits for the drawing process, which still tells the
// desktop about the wallpaper: a desktop tool that takes two seconds and
// fails leaves time for the root window's own wallpaper after it.
TEST_F(SaverE2E, AfterTheRightPasswordASlowWallpaperHandOffIsStillCompleted) {
  protect("open");
  set("SCTime", "20");
  set("SetWallpaper", "True");
  onGnomeWithItsSettingsTool("#!/bin/sh\nsleep 2\nexit 1\n");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->key('o');  // opens the prompt and is the password's first character
  std::this_thread::sleep_for(500ms);
  xp->type("pen");
  xp->key(0xff0d);
  ASSERT_TRUE(endsWithin(12s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_TRUE(centreBecomes({220, 20, 20}, 3s)) << "the picture did not become the root window's wallpaper\n"
                                                  << lumadex::testing::ReadText(dir.file("saver.log"));
}

TEST_F(SaverE2E, PasswordProtectedSessionHoldsTheGrabsUntilTheRightPassword) {
  protect("open");
  set("SCTime", "20");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_FALSE(xp->canGrabKeyboard());  // no key reaches another program
  // A key asks for the password and is its first character; a wrong one
  // keeps the session.
  xp->key(0x61);  // "a"
  std::this_thread::sleep_for(500ms);
  xp->type("wrong");
  xp->key(0xff0d);  // Return
  EXPECT_FALSE(endsWithin(1500ms)) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_FALSE(xp->canGrabKeyboard());
  // After the wrong-answer delay the prompt takes the next try: the right
  // password, its first key opening nothing new, ends the session and frees
  // the grabs.
  std::this_thread::sleep_for(1500ms);
  xp->type("open");
  xp->key(0xff0d);
  EXPECT_TRUE(endsWithin(10s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  auto freed = std::chrono::steady_clock::now() + 2s;
  bool grabbed = false;
  while (!grabbed && std::chrono::steady_clock::now() < freed) {
    grabbed = xp->canGrabKeyboard();
    if (!grabbed) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(grabbed);
}

TEST_F(SaverE2E, AfterACancelledPromptTheNextKeyOpensItAgain) {
  protect("open");
  set("SCTime", "20");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  // A point inside the prompt's margin, outside the picture.
  auto promptShown = [&](bool shown) {
    return Within(3s, [&] {
      return Near(xp->pixel(xp->width() / 2 - 205, xp->height() / 2), {240, 240, 240}) == shown;
    });
  };
  xp->key(0x61);
  ASSERT_TRUE(promptShown(true));
  xp->key(0xff1b);  // Escape
  ASSERT_TRUE(promptShown(false));
  xp->key(0x62);
  EXPECT_TRUE(promptShown(true)) << "the key after the cancel was swallowed";
  xp->type("open");  // "b" was the first character: wrong
  xp->key(0xff0d);
  EXPECT_FALSE(endsWithin(1s));
}

// Input during a transition breaks it off; after a cancelled password the
// whole picture is on the screen, not the frame the transition had reached.
TEST_F(SaverE2E, AfterInputDuringATransitionTheWholePictureStays) {
  protect("open");
  set("SCTime", "20");
  set("EffectNumber", "1");
  set("ChangeEffect", "1");
  start();
  // Points over the whole picture (200 x 150, centred).
  auto redPoints = [&] {
    int n = 0;
    for (int gy = 0; gy < 5; ++gy)
      for (int gx = 0; gx < 5; ++gx)
        n += Near(xp->pixel(xp->width() / 2 - 95 + gx * 47, xp->height() / 2 - 70 + gy * 35), {220, 20, 20});
    return n;
  };
  ASSERT_TRUE(Within(20s, [&] { return redPoints() > 0; })) << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->key('a');  // while the picture comes in
  int atKey = redPoints();
  std::this_thread::sleep_for(500ms);
  xp->key(0xff1b);  // Escape: the password is not given
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(redPoints(), 25) << atKey << " of 25 points showed the picture at the key";
}

// The host's pixel at (x, y), read through the root window (the host sits at 10,10).
TEST_F(SaverE2E, PreviewDrawsInsideTheHostAndEndsWithIt) {
  std::uint32_t host = xp->createWindow(152, 114);
  start("/P " + std::to_string(host));
  auto hostCentre = [&] { return xp->pixel(10 + 76, 10 + 57); };
  auto becomes = [&](Rgb want, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Near(hostCentre(), want)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  ASSERT_TRUE(becomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  // A scaled picture: the host's corner keeps the background around it.
  EXPECT_TRUE(Near(xp->pixel(10 + 2, 10 + 2), {192, 192, 192}));
  EXPECT_TRUE(becomes({20, 200, 30}, 8s));
  xp->destroyWindow(host);
  EXPECT_TRUE(endsWithin(8s)) << lumadex::testing::ReadText(dir.file("saver.log"));
}

// On a high-density screen the preview still fills its host with the whole
// scaled screen: the picture in the middle, the background at every corner
// (drawn at the toolkit's logical size it showed a magnified corner).
TEST_F(SaverE2E, AtScaleTwoThePreviewShowsTheWholeScreen) {
  extraEnv_ = {{"QT_SCALE_FACTOR", "2"}};
  std::uint32_t host = xp->createWindow(152, 114);
  start("/P " + std::to_string(host));
  ASSERT_TRUE(Within(20s, [&] { return Near(xp->pixel(10 + 76, 10 + 57), {220, 20, 20}); }))
      << lumadex::testing::ReadText(dir.file("saver.log"));
  for (auto [x, y] : {std::pair{2, 2}, {149, 2}, {2, 111}, {149, 111}})
    EXPECT_TRUE(Near(xp->pixel(10 + x, 10 + y), {192, 192, 192})) << x << "," << y;
  xp->destroyWindow(host);
  EXPECT_TRUE(endsWithin(8s));
}

TEST_F(SaverE2E, PreviewStartsFromTheCurrentWallpaper) {
  set("EnterImage", "Current Wallpaper");
  set("ShowPreview", "False");  // the first picture stays
  std::string wall = dir.file("wall.bmp");
  auto bytes = imaging::StoreBmp(lumadex::testing::SolidPicture(xp->width(), xp->height(), {150, 30, 160}));
  ASSERT_TRUE(bytes);
  lumadex::testing::WriteText(wall, std::string(bytes->begin(), bytes->end()));
  {
    platform::FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    platform::WriteRegistryValue(reg, platform::RegRoot::CurrentUser, "Control Panel\\Desktop", "Wallpaper", wall);
  }
  std::uint32_t host = xp->createWindow(152, 114);
  start("/W " + std::to_string(host));
  // The screen-sized wallpaper, shrunk with the screen, fills the pane.
  EXPECT_TRUE(Within(20s, [&] {
    return Near(xp->pixel(10 + 76, 10 + 57), {150, 30, 160}) && Near(xp->pixel(10 + 3, 10 + 3), {150, 30, 160});
  })) << lumadex::testing::ReadText(dir.file("saver.log"));
}

TEST_F(SaverE2E, PaneWithAnimationOffKeepsItsFirstPicture) {
  set("ShowPreview", "False");
  std::uint32_t host = xp->createWindow(152, 114);
  start("/W " + std::to_string(host));
  auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end && !Near(xp->pixel(86, 67), {220, 20, 20}))
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(Near(xp->pixel(86, 67), {220, 20, 20})) << lumadex::testing::ReadText(dir.file("saver.log"));
  std::this_thread::sleep_for(6500ms);
  EXPECT_TRUE(Near(xp->pixel(86, 67), {220, 20, 20}));
  EXPECT_TRUE(running());
}

// The configuration window's pane is hidden with it while a picture is
// positioned or the thumbnails are browsed; meanwhile the pane prepares
// nothing. Pictures touched on disk make the next preparation read the file
// again and store a new thumbnail, so a preparation shows in the queue file.
TEST_F(SaverE2E, AHiddenPanePreparesNothingUntilItIsShownAgain) {
  std::uint32_t host = xp->createWindow(152, 114);
  start("/W " + std::to_string(host));
  ASSERT_TRUE(Within(20s, [&] { return Near(xp->pixel(86, 67), {220, 20, 20}); }))
      << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->unmapWindow(host);
  for (int i = 0; i < 3; ++i) {
    const std::string picture = dir.file("p" + std::to_string(i) + ".bmp");
    std::filesystem::last_write_time(picture, std::filesystem::last_write_time(picture) + std::chrono::hours(1));
  }
  const std::string before = lumadex::testing::ReadText(queuePath_);
  // Two changes' worth of time (a change every five seconds).
  std::this_thread::sleep_for(11s);
  EXPECT_EQ(lumadex::testing::ReadText(queuePath_), before) << "the hidden pane prepared a picture";
  ASSERT_TRUE(running());
  xp->mapWindow(host);
  EXPECT_TRUE(Within(12s, [&] { return lumadex::testing::ReadText(queuePath_) != before; }))
      << "the pane did not take up its changes again\n" << lumadex::testing::ReadText(dir.file("saver.log"));
}

TEST_F(SaverE2E, AsAnotherSaversModuleItDrawsInItsWindowAndTakesNoGrab) {
  set("SCTime", "20");
  std::uint32_t host = xp->createWindow(320, 240);
  char id[32];
  std::snprintf(id, sizeof id, "0x%x", host);
  start("-root", id);
  auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end && !Near(xp->pixel(10 + 160, 10 + 120), {220, 20, 20}))
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(Near(xp->pixel(10 + 160, 10 + 120), {220, 20, 20})) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_TRUE(Near(xp->pixel(500, 400), {0, 0, 0}));  // nothing drawn outside the host (the bare root)
  EXPECT_TRUE(xp->canGrabKeyboard());
  xp->key('a');  // input is the host's business
  EXPECT_FALSE(endsWithin(1s));
  ::kill(pid_, SIGTERM);  // how the host stops its modules
  EXPECT_TRUE(endsWithin(2s));
}

// A module, and the previews ("/P" and the pane's "/W"), end soon after
// their host's window goes (the host was killed, or its settings tool
// closed), not whenever they next look.
TEST_F(SaverE2E, HostedSaversEndSoonAfterTheirHostWindowGoes) {
  set("SCTime", "20");
  for (const char* mode : {"module", "/P", "/W"}) {
    SCOPED_TRACE(mode);
    std::uint32_t host = xp->createWindow(320, 240);
    char id[32];
    std::snprintf(id, sizeof id, "0x%x", host);
    if (std::string(mode) == "module") start("-root", id);
    else start(std::string(mode) + " " + std::to_string(host));
    ASSERT_TRUE(Within(20s, [&] { return Near(xp->pixel(10 + 160, 10 + 120), {220, 20, 20}) ||
                                         Near(xp->pixel(10 + 160, 10 + 120), {20, 200, 30}); }))
        << lumadex::testing::ReadText(dir.file("saver.log"));
    xp->destroyWindow(host);
    EXPECT_TRUE(endsWithin(1500ms)) << "still running after its host window went";
    TearDown();
  }
}

// A host window that is gone before the saver starts (the host died while
// starting it) ends every hosted mode at once.
TEST_F(SaverE2E, HostedSaversWhoseHostIsAlreadyGoneEndAtOnce) {
  for (const char* mode : {"module", "/P", "/W"}) {
    SCOPED_TRACE(mode);
    std::uint32_t host = xp->createWindow(320, 240);
    xp->destroyWindow(host);
    char id[32];
    std::snprintf(id, sizeof id, "0x%x", host);
    if (std::string(mode) == "module") start("-root", id);
    else start(std::string(mode) + " " + std::to_string(host));
    EXPECT_TRUE(endsWithin(2s)) << "still running without its host window\n"
                                << lumadex::testing::ReadText(dir.file("saver.log"));
    TearDown();
  }
}

// The process whose parent is `parent`, or -1.
pid_t childOf(pid_t parent) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = lumadex::testing::ReadText(e.path().string() + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      return static_cast<pid_t>(std::atoi(e.path().filename().c_str()));
  }
  return -1;
}

// A process that is gone or only waits to be reaped.
bool ended(pid_t pid) {
  std::string stat = lumadex::testing::ReadText("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close == std::string::npos || stat.compare(close + 1, 3, " Z ") == 0 || stat.compare(close + 1, 3, " X ") == 0;
}

TEST_F(SaverE2E, AnEmptyQueueEndsTheSaverAfterItsMessage) {
  set("QueueName", emptyQueue());
  start();
  std::vector<std::uint32_t> shown;
  ASSERT_TRUE(Within(20s, [&] { return !(shown = xp->shownTopLevels()).empty(); }))
      << lumadex::testing::ReadText(dir.file("saver.log"));
  ASSERT_EQ(shown.size(), 1u);  // the message, and no saver window
  std::this_thread::sleep_for(200ms);
  xp->focus(shown[0]);
  xp->key(0xff0d);  // Return: OK
  EXPECT_TRUE(endsWithin(5s)) << "the saver stayed after its message";
}

// A queue that follows a folder: what a sync put in is shown, and a picture
// added to the folder later is taken in by the sync at the saver's start,
// in the background while the first picture is up, and shown next time.
TEST_F(SaverE2E, AQueueThatFollowsAFolderTakesInNewPicturesAtTheStart) {
  const std::string pics = dir.file("pics");
  std::filesystem::create_directories(pics);
  auto writePicture = [&](const std::string& name, Rgb c) {
    auto bytes = imaging::StoreBmp(lumadex::testing::SolidPicture(200, 150, c));
    ASSERT_TRUE(bytes);
    lumadex::testing::WriteText(pics + "/" + name, std::string(bytes->begin(), bytes->end()));
  };
  writePicture("IMG_1.bmp", {220, 20, 20});
  const std::string q = emptyQueue();
  const queue::FollowRule rule{{pics}, false, {}};
  {
    Environment env;
    env.screenWidthPx = static_cast<Int16>(xp->width());
    env.screenHeightPx = static_cast<Int16>(xp->height());
    env.queueFilePath = q;
    queue::QueueState state;
    platform::ScriptedDialogs boxes;
    queue::QueueContext ctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
    ASSERT_TRUE(queue::OpenCurrentQueue(ctx));
    ASSERT_EQ(queue::SyncQueue(ctx, rule, false).added.size(), 1u);
    ASSERT_TRUE(queue::EditHeader(state, q, [](queue::QueueHeader& h, queue::RecordFile&) {
                  h.order = 1;
                  h.smallMethod = h.largeMethod = 2;  // each at its own size
                  return true;
                }) == queue::EditOutcome::Done);
    platform::FileRegistryStore user(lumadex::testing::UserStorePath(dir), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    ASSERT_TRUE(queue::WriteFollowedFolders(reg, env, q, rule));
  }
  set("QueueName", q);
  set("SCTime", "1");
  set("SyncFoldersAtStart", "True");
  writePicture("IMG_2.bmp", {230, 220, 30});

  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_TRUE(Within(10s, [&] {
    auto h = queue::ReadHeaderRecord(q);
    return h && h->count == 2;
  })) << "the sync at the start did not take the new picture in";
  xp->key('a');
  ASSERT_TRUE(endsWithin(5s));

  start();
  EXPECT_TRUE(centreBecomes({230, 220, 30}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->key('a');
  EXPECT_TRUE(endsWithin(5s));
}

TEST_F(SaverE2E, AnUndecodableFirstPictureIsFollowedByTheNext) {
  set("SCTime", "1");
  lumadex::testing::WriteText(dir.file("p0.bmp"), "BM and nothing that decodes");
  start();
  EXPECT_TRUE(centreBecomes({20, 200, 30}, 15s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_TRUE(running());
}

TEST_F(SaverE2E, AfterAPictureThatCannotBePreparedTheNextIsTriedAtOnce) {
  set("SCTime", "5");
  lumadex::testing::WriteText(dir.file("p1.bmp"), "BM and nothing that decodes");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  // The change after one interval fails on the second picture and shows the
  // third at once, not one more interval later.
  EXPECT_TRUE(centreBecomes({30, 40, 210}, 8s));
}

TEST_F(SaverE2E, KillingTheGuardEndsTheDrawerAndGivesTheScreenBack) {
  protect("open");
  set("SCTime", "20");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  pid_t drawer = childOf(pid_);  // the program replaced itself with the guard
  ASSERT_GT(drawer, 0);
  ASSERT_EQ(::kill(pid_, SIGKILL), 0);
  ::waitpid(pid_, nullptr, 0);
  EXPECT_TRUE(Within(1s, [&] { return ended(drawer); })) << "the drawer outlived its guard";
  EXPECT_TRUE(Within(1s, [&] { return xp->canGrabKeyboard(); }));
  if (!ended(drawer)) ::kill(drawer, SIGKILL);
}

// One line of the settings store that its reader cannot read (a hand edit
// gone wrong) must not lock the user out: the right password still opens.
TEST_F(SaverE2E, WithABadLineInTheStoreTheRightPasswordStillOpens) {
  protect("open");
  set("SCTime", "20");
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_FALSE(xp->canGrabKeyboard());
  // The line goes in while the screen is locked, as an editor or another
  // program might put it there.
  const std::string store = lumadex::testing::UserStorePath(dir);
  std::string text = lumadex::testing::ReadText(store);
  const size_t at = text.find("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n");
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(text.find('\n', at) + 1, "this line is not valid\n");
  lumadex::testing::WriteText(store, text);
  xp->key(0xffe3);  // Control: opens the prompt, no character
  std::this_thread::sleep_for(500ms);
  xp->type("open");
  xp->key(0xff0d);
  EXPECT_TRUE(endsWithin(10s)) << lumadex::testing::ReadText(dir.file("saver.log"));
}

// A protected saver locks whatever became of its queue: on a removable disk
// that is not there, empty, or held by another program. No box appears, no
// other program can take the keyboard, the screen says why there are no
// pictures, the user's QueueName stays, and only the right password ends it.
TEST_F(SaverE2E, AProtectedSaverLocksWhateverBecameOfItsQueue) {
  protect("open");
  struct Row {
    const char* name;
    std::string queue;
    bool holdHeader;  // another program holds the queue's records locked
  };
  const std::string empty = emptyQueue();
  for (const Row& r : {Row{"missing", dir.file("usbstick/pictures.qu2"), false}, Row{"empty", empty, false},
                       Row{"busy", queuePath_, true}}) {
    SCOPED_TRACE(r.name);
    set("QueueName", r.queue);
    int held = -1;
    if (r.holdHeader) {
      held = ::open(r.queue.c_str(), O_RDWR | O_CLOEXEC);
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &fl), 0);
    }
    start();
    EXPECT_TRUE(Within(20s, [&] { return !xp->canGrabKeyboard(); })) << "the session did not lock";
    EXPECT_TRUE(Within(10s, [&] { return Near(xp->pixel(xp->width() - 5, 5), {255, 255, 225}); }))
        << "no notice on the locked screen\n" << lumadex::testing::ReadText(dir.file("saver.log"));
    EXPECT_EQ(xp->shownTopLevels().size(), 1u) << "a window other than the lock's showed";
    EXPECT_FALSE(xp->canGrabKeyboard());
    EXPECT_TRUE(running());
    // A key opens the password prompt, and the password ends the session.
    xp->key(0xffe3);  // Control: no character
    std::this_thread::sleep_for(500ms);
    xp->type("open");
    xp->key(0xff0d);
    EXPECT_TRUE(endsWithin(10s)) << lumadex::testing::ReadText(dir.file("saver.log"));
    EXPECT_TRUE(Within(2s, [&] { return xp->canGrabKeyboard(); }));
    EXPECT_EQ(lumadex::testing::ReadSetting(dir, "QueueName"), r.queue);
    if (held >= 0) ::close(held);
    TearDown();
  }
}

// The previews draw inside another program's window and never show a box of
// their own, whatever is wrong with the queue.
TEST_F(SaverE2E, PreviewsShowNoWindowButTheirOwnWithABrokenQueue) {
  struct Row {
    const char* name;
    const char* mode;
    bool damaged;  // else the queue's folder cannot be made
  };
  for (Row r : {Row{"damaged /P", "/P", true}, Row{"damaged /W", "/W", true}, Row{"missing /W", "/W", false}}) {
    SCOPED_TRACE(r.name);
    std::string dataHome;
    if (r.damaged) {
      lumadex::testing::WriteText(dir.file("show.qu2"), "QU2 and not much more");
    } else {
      set("QueueName", dir.file("gone/q.qu2"));
      lumadex::testing::WriteText(dir.file("a-file"), "");
      dataHome = dir.file("a-file/data");  // no folder can be made under a file
    }
    std::uint32_t host = xp->createWindow(152, 114);
    start(std::string(r.mode) + " " + std::to_string(host), "", dataHome);
    bool shownOther = Within(4s, [&] { return !xp->shownTopLevels(host).empty() || !running(); });
    EXPECT_FALSE(shownOther) << (running() ? "a window of its own showed" : "the preview ended")
                             << lumadex::testing::ReadText(dir.file("saver.log"));
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    xp->destroyWindow(host);
  }
}

// Protection that cannot lock does not pretend to: the session ends on a key
// like an unprotected one and says on the screen that it is not locked.
TEST_F(SaverE2E, ProtectionWithoutAPasswordDoesNotLockAndSaysSo) {
  set("SCTime", "20");
  protectWithoutPassword();
  start();
  ASSERT_TRUE(centreBecomes({220, 20, 20}, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_TRUE(Within(2s, [&] { return Near(xp->pixel(xp->width() - 5, 5), {255, 255, 225}); }))
      << "no notice on the screen";
  xp->key('a');
  EXPECT_TRUE(endsWithin(5s)) << "a session that cannot lock asked for a password";
}

// In a Wayland session our grabs would not hold Wayland programs: the saver
// asks the desktop's locker to lock and runs in front of it without a lock
// of its own, or says that it is not locked. logind takes a lock request
// even when no locker listens, so only the session's LockedHint counts.
TEST_F(SaverE2E, InAWaylandSessionTheDesktopsLockerIsAskedAndTheSaverDoesNotLock) {
  protect("open");
  set("SCTime", "20");
  struct Row {
    const char* name;
    int lockExit;          // what "loginctl lock-session" answers
    const char* lockedHint;  // what "loginctl show-session" says of LockedHint
    bool notice;
  };
  for (Row r : {Row{"a locker locks", 0, "yes", false}, Row{"no locker listens", 0, "no", true},
                Row{"logind refuses", 1, "no", true}}) {
    SCOPED_TRACE(r.name);
    std::string bin = dir.file("bin");
    std::string log = dir.file(std::string("loginctl-") + r.name + ".log");
    lumadex::testing::WriteText(bin + "/loginctl",
                                "#!/bin/sh\necho \"$1\" >> '" + log + "'\n"
                                "case \"$1\" in\n"
                                "  lock-session) exit " + std::to_string(r.lockExit) + " ;;\n"
                                "  show-session) echo " + r.lockedHint + " ;;\n"
                                "esac\n");
    std::filesystem::permissions(bin + "/loginctl", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    extraEnv_ = {{"WAYLAND_DISPLAY", "wayland-0"}, {"PATH", bin + ":" + (path ? path : "/usr/bin:/bin")}};
    start();
    // The queue goes on where the last run left it.
    ASSERT_TRUE(Within(20s, [&] {
      Rgb c = xp->pixel(xp->width() / 2, xp->height() / 2);
      return Near(c, {220, 20, 20}) || Near(c, {20, 200, 30}) || Near(c, {30, 40, 210});
    })) << lumadex::testing::ReadText(dir.file("saver.log"));
    const std::string asked = lumadex::testing::ReadText(log);
    EXPECT_EQ(asked.rfind("lock-session\n", 0), 0u) << asked;
    EXPECT_EQ(asked.find("show-session") != std::string::npos, r.lockExit == 0) << asked;
    bool notice = Within(1s, [&] { return Near(xp->pixel(xp->width() - 5, 5), {255, 255, 225}); });
    EXPECT_EQ(notice, r.notice);
    xp->key('a');
    EXPECT_TRUE(endsWithin(5s)) << "the saver locked where it cannot hold the keyboard";
    TearDown();
  }
}

// Two monitors of different sizes on one screen of 1400 x 1000: a landscape
// one of 800 x 600 at the left (the primary) and an upright one of
// 600 x 1000 beside it.
class SaverMonitorsE2E : public SaverE2E {
 protected:
  std::string screenSize() const override { return "1400x1000x24"; }
  void SetUp() override {
    SaverE2E::SetUp();
    if (IsSkipped()) return;
    fitToScreen();
    ASSERT_EQ(std::system("xrandr --setmonitor Left 800/200x600/150+0+0 screen >/dev/null 2>&1"), 0)
        << "xrandr is missing (scripts/install-deps installs it)";
    ASSERT_EQ(std::system("xrandr --setmonitor Upright 600/150x1000/250+800+0 none >/dev/null 2>&1"), 0);
    set("SCTime", "3");
  }
  // The colours in the middle of each monitor.
  Rgb left() { return xp->pixel(400, 300); }
  Rgb upright() { return xp->pixel(1100, 500); }
  bool shows(Rgb l, Rgb u, std::chrono::milliseconds limit = 5s) {
    return Within(limit, [&] { return Near(left(), l) && Near(upright(), u); });
  }
  const Rgb red{220, 20, 20}, green{20, 200, 30}, blue{30, 40, 210}, grey{192, 192, 192};
};

TEST_F(SaverMonitorsE2E, EachMonitorShowsItsOwnPictureFittedToItsOwnSize) {
  set("EnterTimer", "Off");
  start();
  ASSERT_TRUE(shows(red, green, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  // The 200 x 150 pictures: 800 x 600 fills the left monitor; on the upright
  // one 600 x 450, centred, with the background above and below.
  EXPECT_TRUE(Near(xp->pixel(2, 2), red));
  EXPECT_TRUE(Near(xp->pixel(797, 597), red));
  EXPECT_TRUE(Near(xp->pixel(803, 278), green));
  EXPECT_TRUE(Near(xp->pixel(1397, 721), green));
  EXPECT_TRUE(Near(xp->pixel(1100, 270), grey));
  EXPECT_TRUE(Near(xp->pixel(1100, 730), grey));
  // Below the left monitor lies no monitor: the background.
  EXPECT_TRUE(Near(xp->pixel(400, 800), grey));
  xp->key('a');
  EXPECT_TRUE(endsWithin(5s));
}

TEST_F(SaverMonitorsE2E, SlideshowKeysStepPauseAndOtherKeysEnd) {
  set("SlideshowKeys", "True");
  start();
  ASSERT_TRUE(shows(red, green, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->key(0x20);  // Space: the changes stop
  xp->key(0xff53);  // Right: the next pictures at once
  ASSERT_TRUE(shows(blue, red, 1500ms)) << "Right did not change the pictures";
  xp->key(0xff51);  // Left: the ones before come back
  ASSERT_TRUE(shows(red, green, 1500ms)) << "Left did not bring the pictures back";
  xp->key(0xff51);  // at the start of the history they stay
  xp->key(0xff56);  // Page Down goes forward again
  ASSERT_TRUE(shows(blue, red, 1500ms));
  // Paused: the 3-second timer changes nothing.
  std::this_thread::sleep_for(4s);
  EXPECT_TRUE(shows(blue, red, 100ms)) << "the changes went on while paused";
  EXPECT_TRUE(running());
  xp->key(0x20);  // Space again: the changes go on
  EXPECT_TRUE(shows(green, blue, 5s)) << "the changes did not resume";
  xp->key(0x61);  // any other key ends the session
  EXPECT_TRUE(endsWithin(5s));
}

// With the password lock the guard holds the keyboard and forwards every
// key: the slideshow keys work as without it, are never taken for a drawer
// that does not answer, and any other key asks for the password.
TEST_F(SaverMonitorsE2E, SlideshowKeysWorkThroughTheLock) {
  protect("aopen");
  set("SlideshowKeys", "True");
  start();
  ASSERT_TRUE(shows(red, green, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->key(0x20);
  xp->key(0xff53);
  ASSERT_TRUE(shows(blue, red, 1500ms)) << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->key(0xff55);  // Page Up
  ASSERT_TRUE(shows(red, green, 1500ms));
  xp->key(0xff53);
  ASSERT_TRUE(shows(blue, red, 1500ms));
  // Keys that the drawer used count as answered, however long ago.
  std::this_thread::sleep_for(5500ms);
  xp->key(0xff53);
  EXPECT_TRUE(shows(green, blue, 3s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_EQ(lumadex::testing::ReadText(dir.file("saver.log")).find("does not answer"), std::string::npos);
  // Another key is the password's first character.
  xp->key(0x61);
  ASSERT_TRUE(Within(3s, [&] { return Near(xp->pixel(400 - 205, 300), {240, 240, 240}); }))
      << "no password prompt on the primary monitor";
  EXPECT_TRUE(running());
  xp->type("open");
  xp->key(0xff0d);
  EXPECT_TRUE(endsWithin(10s)) << lumadex::testing::ReadText(dir.file("saver.log"));
}

TEST_F(SaverMonitorsE2E, WithoutTheSlideshowKeysRightEndsTheSession) {
  set("EnterTimer", "Off");
  start();
  ASSERT_TRUE(shows(red, green, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  xp->key(0xff53);
  EXPECT_TRUE(endsWithin(5s));
}

// A monitor taken away and another one added while the saver runs (a
// laptop undocked and docked): the window follows, and the new monitor
// shows the background until the next change brings it a picture.
TEST_F(SaverMonitorsE2E, MonitorsThatComeAndGoAreFollowed) {
  set("EnterTimer", "Off");
  set("SlideshowKeys", "True");
  start();
  ASSERT_TRUE(shows(red, green, 20s)) << lumadex::testing::ReadText(dir.file("saver.log"));
  ASSERT_EQ(std::system("xrandr --delmonitor Upright >/dev/null 2>&1"), 0);
  std::this_thread::sleep_for(500ms);
  xp->key(0xff53);  // the next change: the left monitor alone takes a picture
  ASSERT_TRUE(Within(3s, [&] { return Near(left(), blue); })) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_FALSE(Near(upright(), red)) << "a picture went to a monitor that is gone";
  ASSERT_EQ(std::system("xrandr --setmonitor Docked 600/150x1000/250+800+0 none >/dev/null 2>&1"), 0);
  EXPECT_TRUE(Within(3s, [&] { return Near(upright(), grey); })) << "the new monitor is not covered";
  EXPECT_TRUE(Near(left(), blue));
  xp->key(0xff53);
  EXPECT_TRUE(shows(red, green, 3s)) << "the new monitor got no picture at the next change";
  xp->key('a');
  EXPECT_TRUE(endsWithin(5s));
}

TEST_F(SaverMonitorsE2E, PicturesOnThePrimaryMonitorOnlyWhenSwitchedOff) {
  set("PicturesOnEveryMonitor", "False");
  set("EnterTimer", "Off");
  start();
  ASSERT_TRUE(Within(20s, [&] { return Near(left(), red); })) << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_TRUE(Near(upright(), grey));
  xp->key('a');
  EXPECT_TRUE(endsWithin(5s));
}

}  // namespace
}  // namespace lumadex
