// SPDX-License-Identifier: GPL-3.0-or-later
// "lumadex-tool desktop enable" with a real XScreenSaver: the daemon,
// started on an X server of the test's own and told to blank, shows our
// picture; "disable" gives the user's settings file back byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "imaging/store.h"
#include "platform/file_store.h"
#include "platform/registry.h"
#include "queue/record_io.h"
#include "queue/records.h"
#include "support/private_x.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace lumadex {
namespace {

using namespace std::chrono_literals;
using testing::Rgb;

constexpr uid_t kNobody = 65534;

bool onPath(const char* program) {
  const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class DesktopE2E : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::PrivateXServer server;
  std::string display;
  pid_t daemon = -1;

  // Runs a program with the test's home and settings; the child's pid.
  // XScreenSaver launches no hack as root, so when the test runs as root,
  // `unprivileged` runs the program as "nobody" (the test's folder is
  // handed to that user first).
  pid_t spawn(const std::vector<std::string>& argv, const std::string& log, bool unprivileged = false) {
    testing::SpawnOptions o;
    o.set = {{"HOME", dir.path()},
             {"XDG_CONFIG_HOME", dir.file("config")},
             {"XDG_DATA_HOME", dir.file("data")},
             {"DISPLAY", display},
             {"QT_QPA_PLATFORM", "xcb"}};
    o.unset = {"PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS"};
    o.out = log;
    o.err = log + ".err";
    o.inChild = [unprivileged] {
      ::setsid();  // its own group, so that its children end with it
      if (unprivileged && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        _exit(126);
    };
    return testing::Spawn(argv, o);
  }
  int run(const std::vector<std::string>& argv) { return testing::WaitFor(spawn(argv, dir.file("run.log"))); }
  void TearDown() override {
    if (daemon > 0) {
      ::kill(-daemon, SIGKILL);
      ::waitpid(daemon, nullptr, 0);
    }
  }
};

TEST_F(DesktopE2E, XScreenSaverShowsOurPicturesAndDisableGivesTheFileBack) {
  if (!onPath("xscreensaver") || !onPath("xscreensaver-command")) GTEST_SKIP() << "XScreenSaver is not installed";
  display = server.start();
  if (display.empty()) GTEST_SKIP() << "Xvfb could not be started";
  testing::ScreenReader screen(display);
  ASSERT_TRUE(screen.ok());

  // One red picture in a queue, shown at once at its own size.
  imaging::Image img;
  img.width = 300;
  img.height = 200;
  img.colorDepth = 24;
  img.pixels.resize(300u * 200u * 4u);
  for (size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = 20;
    img.pixels[i + 1] = 20;
    img.pixels[i + 2] = 220;
    img.pixels[i + 3] = 255;
  }
  auto bytes = imaging::StoreBmp(img);
  ASSERT_TRUE(bytes);
  testing::WriteText(dir.file("red.bmp"), std::string(bytes->begin(), bytes->end()));
  const std::string queuePath = dir.file("show.qu2");
  queue::QueueHeader h;
  queue::InitQueueHeader(h);
  h.count = 1;
  h.order = 1;
  h.smallMethod = h.largeMethod = 2;
  queue::TakeFreeSlot(h, 1);
  ASSERT_TRUE(queue::WriteHeaderRecord(queuePath, h));
  queue::QueueEntry e;
  e.path = dir.file("red.bmp");
  ASSERT_TRUE(queue::WriteEntryRecord(queuePath, queue::SlotOf(h, 1), e));
  {
    platform::FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
    platform::MemoryRegistryStore machine;
    platform::Registry reg{user, machine};
    const std::pair<std::string, std::string> settings[] = {
        {"QueueName", queuePath}, {"EffectNumber", "0"}, {"EnterImage", "Next"}};
    for (const auto& [name, value] : settings) platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", name, value);
  }

  // The user's own XScreenSaver settings, with a hack of its own.
  const std::string mine = "# mine\ntimeout:\t0:30:00\nlock:\t\tFalse\nprograms:\t\\\n\t\t  maze -root\t\\n\\\n";
  testing::WriteText(dir.file(".xscreensaver"), mine);
  ASSERT_EQ(run({LUMADEX_TOOL_BIN, "desktop", "enable"}), 0) << testing::ReadText(dir.file("run.log.err"));

  if (::geteuid() == 0) {
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path()))
      ASSERT_EQ(::lchown(f.path().c_str(), kNobody, kNobody), 0) << f.path();
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
  }
  daemon = spawn({"xscreensaver", "-no-splash"}, dir.file("xscreensaver.log"), true);
  bool blanked = false;
  for (int i = 0; i < 50 && !blanked; ++i) {
    std::this_thread::sleep_for(200ms);
    blanked = run({"xscreensaver-command", "-activate"}) == 0;
  }
  ASSERT_TRUE(blanked) << testing::ReadText(dir.file("xscreensaver.log.err"));
  bool red = false;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!red && std::chrono::steady_clock::now() < end) {
    red = testing::Near(screen.pixel(screen.width() / 2, screen.height() / 2), {220, 20, 20});
    if (!red) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(red) << testing::ReadText(dir.file("xscreensaver.log.err"));

  ::kill(-daemon, SIGTERM);
  ::waitpid(daemon, nullptr, 0);
  daemon = -1;
  ASSERT_EQ(run({LUMADEX_TOOL_BIN, "desktop", "disable"}), 0);
  EXPECT_EQ(testing::ReadText(dir.file(".xscreensaver")), mine);
}

}  // namespace
}  // namespace lumadex
