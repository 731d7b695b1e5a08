// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows set-up brought over end to end: a queue and a settings export
// that name Windows paths, a folder of the pictures under names in other
// letter case, "lumadex-tool migrate", then the saver shows those pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "imaging/store.h"
#include "queue/record_io.h"
#include "queue/records.h"
#include "support/private_x.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace lumadex {
namespace {

using namespace std::chrono_literals;
using testing::Rgb;

std::string solidBmp(Rgb c) {
  imaging::Image img;
  img.width = 200;
  img.height = 150;
  img.colorDepth = 24;
  img.pixels.resize(200u * 150u * 4u);
  for (size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = static_cast<std::uint8_t>(c.b);
    img.pixels[i + 1] = static_cast<std::uint8_t>(c.g);
    img.pixels[i + 2] = static_cast<std::uint8_t>(c.r);
    img.pixels[i + 3] = 255;
  }
  auto bytes = imaging::StoreBmp(img);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class MigrateE2E : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::PrivateXServer server;
  pid_t saver = -1;

  // Runs a program with the test's own settings folders; its exit status,
  // or (with `wait` false) 0 once it is started as the saver.
  int run(const std::vector<std::string>& argv, const std::string& display, const std::string& outFile, bool wait) {
    testing::SpawnOptions o;
    o.set = {{"XDG_CONFIG_HOME", dir.file("config")},
             {"XDG_DATA_HOME", dir.file("data")},
             {"DISPLAY", display},
             {"QT_QPA_PLATFORM", "xcb"}};
    o.unset = {"PULSE_SERVER", "XDG_CURRENT_DESKTOP"};
    o.out = outFile;
    o.err = outFile + ".err";
    const pid_t pid = testing::Spawn(argv, o);
    if (wait) return testing::WaitFor(pid);
    saver = pid;
    return 0;
  }
  void TearDown() override {
    if (saver > 0) {
      ::kill(saver, SIGKILL);
      ::waitpid(saver, nullptr, 0);
    }
  }
};

TEST_F(MigrateE2E, TheSaverShowsTheMigratedQueue) {
  const std::string display = server.start();
  if (display.empty()) GTEST_SKIP() << "Xvfb could not be started";
  testing::ScreenReader screen(display);
  ASSERT_TRUE(screen.ok());

  // The pictures as they were copied over: folder and file names in other case.
  const std::string pics = dir.file("Pictures");
  std::filesystem::create_directories(pics + "/Holiday");
  testing::WriteText(pics + "/Holiday/red.bmp", solidBmp({220, 20, 20}));
  testing::WriteText(pics + "/Holiday/Green.Bmp", solidBmp({20, 200, 30}));

  // The queue as the Windows program wrote it, in order, at the pictures' own size.
  const std::string queuePath = dir.file("holiday.qu2");
  queue::QueueHeader h;
  queue::InitQueueHeader(h);
  h.order = 1;
  h.smallMethod = h.largeMethod = 2;
  const char* windowsPaths[] = {"C:\\My Pictures\\HOLIDAY\\RED.BMP", "C:\\My Pictures\\holiday\\green.bmp",
                                "C:\\My Pictures\\Holiday\\left behind.bmp"};
  for (int p = 1; p <= 3; ++p) {
    h.count = static_cast<Int16>(p);
    queue::TakeFreeSlot(h, p);
  }
  ASSERT_TRUE(queue::WriteHeaderRecord(queuePath, h));
  for (int p = 1; p <= 3; ++p) {
    queue::QueueEntry e;
    e.path = windowsPaths[p - 1];
    ASSERT_TRUE(queue::WriteEntryRecord(queuePath, queue::SlotOf(h, p), e));
  }
  const std::string exportPath = dir.file("settings.reg");
  testing::WriteText(exportPath,
                     "Windows Registry Editor Version 5.00\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Halvoran\\Lumadex32]\r\n"
                     "\"QueueName\"=\"C:\\\\Program Files\\\\Lumadex32\\\\HOLIDAY.QU2\"\r\n"
                     "\"SCTime\"=\"1\"\r\n\"EffectNumber\"=\"0\"\r\n\"EnterImage\"=\"Next\"\r\n");

  const std::string report = dir.file("report.txt");
  EXPECT_EQ(run({LUMADEX_TOOL_BIN, "migrate", "--map", "C:\\My Pictures=" + pics, "--settings", exportPath, queuePath},
                display, report, true),
            1);  // one picture left missing on purpose
  const std::string text = testing::ReadText(report);
  EXPECT_NE(text.find("#3 picture missing: C:\\My Pictures\\Holiday\\left behind.bmp"), std::string::npos) << text;
  EXPECT_NE(text.find("found 2, missing 1"), std::string::npos) << text;

  run({LUMADEX32_BIN, "/S"}, display, dir.file("saver.txt"), false);
  auto centreBecomes = [&](Rgb want, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (testing::Near(screen.pixel(screen.width() / 2, screen.height() / 2), want)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  EXPECT_TRUE(centreBecomes({220, 20, 20}, 20s)) << testing::ReadText(dir.file("saver.txt.err"));
  EXPECT_TRUE(centreBecomes({20, 200, 30}, 10s)) << testing::ReadText(dir.file("saver.txt.err"));
}

}  // namespace
}  // namespace lumadex
