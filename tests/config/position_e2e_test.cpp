// SPDX-License-Identifier: GPL-3.0-or-later
// The position window end to end on an X server of the test's own: the
// picture opens centred, a pointer drag with the left button and Enter
// store its corner + 1 as the entry's origin, and "/S" then paints the
// picture at that place on the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <functional>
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
  // Keycode 36 is Return in the X server's standard keymap.
  void enter() {
    xcb_test_fake_input(c_, XCB_KEY_PRESS, 36, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, 36, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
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
  void SetUp() override {
    display = server.start();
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
    platform::FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    for (auto [name, value] : {std::pair{"QueueName", env.queueFilePath}, std::pair{"EffectNumber", std::string("0")},
                               std::pair{"EnterImage", std::string("Next")}})
      platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", name, value);
  }
  pid_t start(const char* program, const std::vector<std::string>& args, const std::string& log) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      for (const char* v : {"XDG_CURRENT_DESKTOP", "PULSE_SERVER", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                            "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        ::unsetenv(v);
      if (FILE* f = std::freopen(dir.file(log).c_str(), "w", stderr)) (void)f;
      std::vector<char*> argv{const_cast<char*>(program)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program, argv.data());
      _exit(127);
    }
    pids.push_back(pid);
    return pid;
  }
  static bool Ended(pid_t pid, int* status = nullptr) { return ::waitpid(pid, status, WNOHANG) == pid; }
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
  Input input(display);
  input.moveTo(left + 50, top + 40);
  input.button(true);
  for (int step = 1; step <= 10; ++step)
    input.moveTo(left + 50 + (150 - left - 50) * step / 10, top + 40 + (120 - top - 40) * step / 10);
  input.button(false);
  ASSERT_TRUE(Within(5s, [&] { return Near(screen->pixel(101, 81), kRed) && Near(screen->pixel(299, 229), kRed); }));
  input.enter();
  int status = -1;
  ASSERT_TRUE(Within(10s, [&] { return Ended(window, &status); })) << "Enter did not close the window";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto entry = queue::ReadEntryRecord(queuePath, slot);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->originX, 101);
  EXPECT_EQ(entry->originY, 81);

  // The saver shows the picture with its corner at the stored origin.
  start(LUMADEX32_BIN, {"/S"}, "saver.log");
  ASSERT_TRUE(Within(15s, [&] { return Near(screen->pixel(101, 81), kRed) && Near(screen->pixel(5, 5), kGrey); }))
      << lumadex::testing::ReadText(dir.file("saver.log"));
  EXPECT_TRUE(Near(screen->pixel(100, 81), kGrey));
  EXPECT_TRUE(Near(screen->pixel(101, 80), kGrey));
  EXPECT_TRUE(Near(screen->pixel(300, 230), kRed));
  EXPECT_TRUE(Near(screen->pixel(301, 231), kGrey));
}

}  // namespace
}  // namespace lumadex
