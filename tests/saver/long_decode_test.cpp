// SPDX-License-Identifier: GPL-3.0-or-later
// Input while a codec module's decoder works on one call that reports
// nothing. The AVIF module here is a stand-in that waits until the test
// lets it go, so the times measured are the session's own and never a
// real decode's: the session runs its events meanwhile, ends within 100 ms
// of the input with the decoder still busy, and what the decoder does
// afterwards (its return, the end of the process) harms nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imaging/codec_modules.h"
#include "imaging/decode_worker.h"
#include "platform/registry.h"
#include "queue/context.h"
#include "queue/editing.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"
#include "saver/session.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

#ifndef LUMADEX_STAND_IN_MODULE_DIR
#error "LUMADEX_STAND_IN_MODULE_DIR must name the folder of the stand-in module"
#endif

namespace lumadex::saver {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Before any test runs, and so before any module is opened.
const bool kFolderSet = (::setenv("LUMADEX32_MODULE_DIR", LUMADEX_STAND_IN_MODULE_DIR, 1), true);

// The stand-in's controls, from the module the program opens (the same
// path opens the same object once).
struct StandIn {
  int (*entered)() = nullptr;
  int (*left)() = nullptr;
  void (*release)() = nullptr;

  StandIn() {
    const std::string path = imaging::CodecModuleFolder() + "/" + imaging::CodecModuleFileName(imaging::CodecModuleId::kAvif);
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return;
    entered = reinterpret_cast<int (*)()>(::dlsym(module, "lumadex_stand_in_entered"));
    left = reinterpret_cast<int (*)()>(::dlsym(module, "lumadex_stand_in_left"));
    release = reinterpret_cast<void (*)()>(::dlsym(module, "lumadex_stand_in_release"));
  }
  bool ready() const { return entered && left && release; }
};

// A window that closes when the session lets it.
class View : public SessionView {
 public:
  Session* session = nullptr;
  MonitorWork monitor;
  int closeRequests = 0;

  View() {
    monitor.width = 320;
    monitor.height = 240;
  }
  std::vector<MonitorWork*> monitors() override { return {&monitor}; }
  void relayout() override {}
  void present(bool) override {}
  void refresh() override {}
  void requestClose() override {
    ++closeRequests;
    session->closeRequested();
  }
  void showCursor() override {}
  void hideCursor() override {}
  void releaseInput() override {}
  void runTimer(SessionTimer, int) override {}
  void haltTimer(SessionTimer) override {}
  void startTransitions() override {}
  void finishTransitionsAtOnce() override {}
  void dropTransitions() override {}
  bool verifyPassword() override { return true; }
  bool requestGuardPassword() override { return false; }
  void guardKeyTaken() override {}
  void giveScreenBack() override {}
  void later(std::function<void()> work) override { work(); }
};

// The smallest file the program takes for AVIF: its file-type box.
std::string AvifSignature() {
  const char box[] = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0, 0, 0,
                      'a', 'v', 'i', 'f', 'm', 'i', 'f', '1'};
  return std::string(box, sizeof box);
}

class LongDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kFolderSet);
    ASSERT_TRUE(standIn.ready()) << "the stand-in module did not open";
    env.screenWidthPx = 320;
    env.screenHeightPx = 240;
    env.runMode = RunMode::Saver;
    env.windowsDirectory = dir.path();
    env.queueFilePath = dir.file("show.qu2");
    platform::ScriptedDialogs openBoxes;
    queue::QueueContext qctx{env, queueState, openBoxes, nullptr, {}, nullptr, {}, {}};
    ASSERT_TRUE(queue::OpenCurrentQueue(qctx));
    lumadex::testing::WriteText(dir.file("large.avif"), AvifSignature());
    queue::SplitPath(dir.file("large.avif"), queueState.pathParts);
    ASSERT_EQ(queue::AddImage(qctx), -1);
    settings::WriteOwnSetting(reg, env, "EffectNumber", "0");
    settings::WriteOwnSetting(reg, env, "EnterImage", "Next");
    settings::LoadGeneralSettings(settings::SettingsSource{reg, dir.file("win.ini")}, env, values);
  }

  // Starts the session; the events that run while the decoder works bring
  // one input. True when the session returned within `limit` of it.
  bool startWithInputDuringTheDecode(milliseconds limit) {
    int eventRuns = 0;
    Clock::time_point inputAt{};
    session = std::make_unique<Session>(
        SessionServices{{env, values, queueState}, reg, boxes, nullptr, nullptr, dir.file("win.ini"),
                        [&] {
                          ++eventRuns;
                          if (standIn.entered() == 1 && standIn.left() == 0 && inputAt == Clock::time_point{}) {
                            inputAt = Clock::now();
                            session->input();
                          }
                        }},
        view, [] { return 0.0f; }, 1);
    view.session = session.get();
    session->start(10, 10);
    const Clock::time_point back = Clock::now();
    EXPECT_NE(inputAt, Clock::time_point{}) << "no events ran during the decode (" << eventRuns << " runs)";
    return inputAt != Clock::time_point{} && back - inputAt < limit;
  }

  StandIn standIn;
  lumadex::testing::TempDir dir;
  Environment env;
  settings::SettingsValues values;
  queue::QueueState queueState;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  platform::ScriptedDialogs boxes;
  View view;
  std::unique_ptr<Session> session;
};

TEST_F(LongDecode, InputEndsTheSessionWithinAHundredMillisecondsWhileTheDecoderStillWorks) {
  EXPECT_TRUE(startWithInputDuringTheDecode(milliseconds(100)));
  EXPECT_TRUE(session->stopRequested());
  EXPECT_TRUE(session->ended());
  EXPECT_EQ(view.monitor.working.contents(), 0) << "no picture is left from the broken-off decode";
  EXPECT_EQ(session->work().callbackDepth, 0);
  EXPECT_FALSE(session->work().preparing);
  // The decoder has not returned: the session did not wait for it.
  EXPECT_EQ(standIn.left(), 0);
  EXPECT_EQ(imaging::AbandonedDecodesRunning(), 1);

  // Its late picture goes nowhere; the session and its buffers are gone
  // before it comes.
  session.reset();
  standIn.release();
  const auto end = Clock::now() + milliseconds(2000);
  while (imaging::AbandonedDecodesRunning() != 0 && Clock::now() < end) std::this_thread::sleep_for(milliseconds(5));
  EXPECT_EQ(standIn.left(), 1);
  EXPECT_EQ(imaging::AbandonedDecodesRunning(), 0);
}

// The process may end while the decoder still works (the saver exits as
// soon as its session has ended): it ends at once with its own status,
// neither held by the decoder nor tearing down what the decoder uses (the
// stand-in's own lock, whose teardown would wait for the decoder).
TEST_F(LongDecode, TheProcessEndsWithItsStatusWhileTheDecoderStillWorks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Clock::time_point begun = Clock::now();
  EXPECT_EXIT(
      {
        const bool quick = startWithInputDuringTheDecode(milliseconds(100));
        if (!quick || standIn.left() != 0 || imaging::AbandonedDecodesRunning() != 1) std::exit(1);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  // Well before the stand-in would give up its wait of five seconds.
  EXPECT_LT(Clock::now() - begun, milliseconds(2500)) << "the end of the process waited for the decoder";
}

}  // namespace
}  // namespace lumadex::saver
