// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/protection.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "support/temp_dir.h"

namespace lumadex::startup {
namespace {

using lumadex::testing::TempDir;
using lumadex::testing::WriteText;

// Stands for the open windows: `titles` lists the ones present, and `saverBusy` answers whether
// the saver's desktop is in use.
class FakeWindows : public WindowDirectory {
 public:
  std::set<std::string> titles;
  bool saverBusy = false;
  bool noWindowTitled(const std::string& t) override { return titles.count(t) == 0; }
  bool saverDesktopBusy() override { return saverBusy; }
};

// Records each mode it is asked to run, in order. lockBeforeQueue calls `onLock` so a test can
// look at the state at the moment of locking, then returns `lockStatus`: empty lets start-up go
// on, while a value ends it with that status.
class FakeModes : public ModeRunner {
 public:
  std::vector<std::string> ran;
  std::optional<int> lockStatus;  // what lockBeforeQueue answers
  std::function<void()> onLock;
  std::optional<int> lockBeforeQueue() override {
    ran.push_back("lock");
    if (onLock) onLock();
    return lockStatus;
  }
  int runConfigure() override { ran.push_back("configure"); return 0; }
  int runSaver() override { ran.push_back("saver"); return 0; }
  int runChangePassword() override { ran.push_back("password"); return 0; }
  int runPreview() override { ran.push_back("preview"); return 0; }
};

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    // The smallest support folder start-up accepts in these tests: a support.lst naming one file,
    // and that file present. FilePath under the machine key points at it.
    install = dir.file("support");
    WriteText(install + "/support.lst", "lumadex32.hlp\n");
    WriteText(install + "/lumadex32.hlp", "help");
    vars["HOME"] = dir.file("home/");
    vars["TMPDIR"] = dir.path();
    vars["XDG_DATA_HOME"] = dir.file("data");
    setFilePath(install);
  }
  void setFilePath(const std::string& p) {
    platform::WriteRegistryValue(reg, platform::RegRoot::LocalMachine,
                                 platform::SectionKey("Halvoran", "Lumadex32"), "FilePath", p);
  }
  // Gives "<absent>" when the program's own value is not set.
  std::string own(const char* name) { return settings::ReadOwnSetting(reg, state.env, name, "<absent>"); }
  int run(const std::string& cmd) {
    // Only `state` is reset between runs. `boxes`, `modes.ran` and `queueOpens` keep counting
    // across calls, which the tests rely on when they count messages. The environment lookup gives
    // "" for unknown names, and the queue opener counts its calls and succeeds.
    state = ProgramState{};
    StartupServices svc{reg, display, windows, boxes, modes,
                        [this](const char* n) { return vars.count(n) ? vars[n] : std::string(); },
                        dir.file("win.ini"), [this] { ++queueOpens; return true; }, 0, [this] { return os; }};
    return Main(cmd, svc, state);
  }

  TempDir dir;
  std::string install;
  std::map<std::string, std::string> vars;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  platform::FixedDisplay display;
  FakeWindows windows;
  platform::ScriptedDialogs boxes;
  FakeModes modes;
  ProgramState state;
  platform::OsVersionInfo os{400, 1};
  int queueOpens = 0;
};

TEST(SwitchParsing, ModesAndHostWindows) {
  struct Row { const char* cmd; RunMode mode; Int32 host; };
  // Only a leading "/" makes a switch, in either case. The host window follows a space, may be
  // hex, is rounded, and wraps to a signed 32-bit value: 0xffffffff gives -1. A colon form or text
  // that is not a number gives 0.
  const Row rows[] = {
      {"", RunMode::Configure, 0},          {"/c", RunMode::Configure, 0},
      {"/C:1234", RunMode::Configure, 0},   {"/s", RunMode::Saver, 0},
      {"/a 77", RunMode::ChangePassword, 77}, {"/p 0", RunMode::DisplayPreview, 0},
      {"/P abc", RunMode::DisplayPreview, 0}, {"/p:5", RunMode::DisplayPreview, 0},
      {"/P   12345", RunMode::DisplayPreview, 12345}, {"/w 0x1a", RunMode::PanePreview, 26},
      {"/W 4194305.5", RunMode::PanePreview, 4194306}, {"/p 0xffffffff", RunMode::DisplayPreview, -1},
      {"-s", RunMode::None, 0},             {"s", RunMode::None, 0},
      {"/x", RunMode::None, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ModeForSwitch(r.cmd), r.mode) << r.cmd;
    // A host window is parsed only for the modes that take one.
    if (r.mode == RunMode::DisplayPreview || r.mode == RunMode::PanePreview || r.mode == RunMode::ChangePassword) {
      EXPECT_EQ(ParseHostWindow(r.cmd), r.host) << r.cmd;
    }
  }
}

TEST_F(StartupTest, DispatchesEachSwitch) {
  struct Row { const char* cmd; const char* mode; };
  for (Row r : {Row{"", "configure"}, {"/c:12", "configure"}, {"/S", "saver"}, {"/a 5", "password"},
                {"/p 99", "preview"}, {"/w 99", "preview"}}) {
    modes.ran.clear();
    EXPECT_EQ(run(r.cmd), 0) << r.cmd;
    ASSERT_FALSE(modes.ran.empty()) << r.cmd;
    EXPECT_EQ(modes.ran.back(), r.mode) << r.cmd;
  }
  EXPECT_TRUE(boxes.shown.empty());
  modes.ran.clear();
  // An unknown switch runs nothing and still returns 0.
  EXPECT_EQ(run("-s"), 0);
  EXPECT_TRUE(modes.ran.empty());
  EXPECT_EQ(state.env.runMode, RunMode::None);
}

TEST_F(StartupTest, GathersTheEnvironment) {
  display.f_ = {96, 96, 16, 1280, 1024};
  // Trailing slashes on FilePath and HOME are dropped. At 96 dots per inch a pixel is 1440 / 96 =
  // 15 twips. The wallpaper bitmap goes under XDG_DATA_HOME/lumadex32, which start-up creates.
  setFilePath(install + "///");
  vars["HOME"] = "/home/someone/";
  run("/s");
  const Environment& e = state.env;
  EXPECT_EQ(e.installPath, install);
  EXPECT_EQ(e.windowsDirectory, "/home/someone");
  EXPECT_EQ(e.helpFilePath, install + "/lumadex32.hlp");
  EXPECT_EQ(e.twipsPerPixelX, 15);
  EXPECT_EQ(e.screenWidthPx, 1280);
  EXPECT_EQ(e.screenHeightPx, 1024);
  EXPECT_EQ(e.screenColorDepth, 24);
  EXPECT_EQ(e.osVersion, 400);
  EXPECT_EQ(e.osPlatform, 1);
  EXPECT_EQ(e.tempDirectory, dir.path());
  EXPECT_EQ(e.wallpaperBitmapPath, dir.file("data") + "/lumadex32/ostrel32.bmp");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("data") + "/lumadex32"));
  EXPECT_FALSE(e.loading);
}

TEST_F(StartupTest, MissingSupportFolder) {
  setFilePath(dir.file("nowhere"));
  // The little preview fails with no box. The saver and the configuration window each show the
  // missing-install message, and no mode runs, not even the lock.
  EXPECT_NE(run("/p 5"), 0);
  EXPECT_TRUE(boxes.shown.empty());  // never a box in the little preview
  EXPECT_TRUE(modes.ran.empty());
  EXPECT_NE(run("/s"), 0);
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0], kMissingInstallMessage);
  EXPECT_TRUE(modes.ran.empty());
  setFilePath("");
  EXPECT_NE(run("/c"), 0);
  EXPECT_EQ(boxes.messages().size(), 2u);
}

TEST_F(StartupTest, MissingSupportFileIsFatalWithItsMessage) {
  // With the help file gone the support check fails after the lock; removing support.lst as well
  // makes "/a" fail with a second box.
  std::filesystem::remove(install + "/lumadex32.hlp");
  EXPECT_NE(run("/s"), 0);
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0], kSupportFilesMessage);
  // A protected saver has locked by then; no saver runs.
  EXPECT_EQ(modes.ran, std::vector<std::string>{"lock"});
  std::filesystem::remove(install + "/support.lst");
  EXPECT_NE(run("/a"), 0);
  EXPECT_EQ(boxes.messages().size(), 2u);
}

TEST_F(StartupTest, SecondCopiesEndSilently) {
  // Any of these signs of a copy already running ends start-up with 0 before anything is written
  // or shown.
  windows.titles.insert(kProgramTitle);
  EXPECT_EQ(run(""), 0);
  EXPECT_TRUE(modes.ran.empty());
  windows.titles = {kSaverWindowCaption};
  EXPECT_EQ(run("/s"), 0);
  EXPECT_TRUE(modes.ran.empty());
  windows.titles.clear();
  windows.saverBusy = true;
  EXPECT_EQ(run("/p 3"), 0);
  EXPECT_TRUE(modes.ran.empty());
  EXPECT_EQ(own("QueueName"), "<absent>");  // nothing was touched
  EXPECT_TRUE(boxes.shown.empty());
}

// The configuration window makes its fallback queue the current one; the
// saver and the previews use it for the run and leave the user's choice
// alone (a queue on a removable disk may be back next time).
TEST_F(StartupTest, QueueNameFallsBackAndOnlyTheWindowWritesItBack) {
  const std::string untitled = dir.file("data") + "/lumadex32/untitled.qu2";
  struct Row { std::string setting; bool kept; };
  // A queue name is kept only when it names an existing .qu2 file, in any letter case. An empty
  // name, a missing file, a .que file or a folder all fall back to untitled.qu2.
  WriteText(dir.file("q/holiday.QU2"), "QU2");
  WriteText(dir.file("q/old.que"), "QUE");
  const Row rows[] = {
      {"", false}, {dir.file("q/missing.qu2"), false}, {dir.file("q/old.que"), false},
      {dir.file("q/holiday.QU2"), true}, {dir.file("q"), false},
  };
  for (const char* mode : {"/s", "/p 5", "/c"}) {
    const bool window = std::string(mode) == "/c";
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(mode) + " " + r.setting);
      settings::WriteOwnSetting(reg, state.env, "QueueName", r.setting);
      run(mode);
      std::string expected = r.kept ? r.setting : untitled;
      EXPECT_EQ(state.env.queueFilePath, expected);
      // Only "/c" writes the fallback back into QueueName; the other modes leave the stored name
      // as it was.
      EXPECT_EQ(own("QueueName"), window ? expected : r.setting);
    }
  }
}

// A protected saver must lock whatever the queue turns out to be, so the
// lock is taken before the queue is read; when locking replaces the
// process (or fails), start-up reads no queue and runs no saver.
TEST_F(StartupTest, TheSaverLocksBeforeItReadsTheQueue) {
  int opensAtLock = -1;
  modes.onLock = [&] { opensAtLock = queueOpens; };
  run("/s");
  EXPECT_EQ(modes.ran, (std::vector<std::string>{"lock", "saver"}));
  // A count of 0 at the moment of locking shows the queue was not yet opened.
  EXPECT_EQ(opensAtLock, 0);
  EXPECT_EQ(queueOpens, 1);

  modes.ran.clear();
  queueOpens = 0;
  modes.lockStatus = 1;  // the guard could not be started
  EXPECT_EQ(run("/s"), 1);
  EXPECT_EQ(modes.ran, std::vector<std::string>{"lock"});
  EXPECT_EQ(queueOpens, 0);
  EXPECT_TRUE(boxes.shown.empty());

  // The other modes do not lock.
  modes.ran.clear();
  for (const char* mode : {"/c", "/p 5", "/a"}) run(mode);
  EXPECT_EQ(modes.ran, (std::vector<std::string>{"configure", "preview", "password"}));
}

TEST_F(StartupTest, TemporaryFolderFallsBackToTheSupportFolder) {
  // A temporary folder that does not exist falls back to the install folder, and the bitmap then
  // lives in the user data folder. Trailing slashes on a folder that does exist are trimmed.
  settings::WriteOwnSetting(reg, state.env, "TempDirectory", dir.file("gone"));
  run("/s");
  EXPECT_EQ(state.env.tempDirectory, install);
  EXPECT_EQ(state.env.wallpaperBitmapPath, state.env.userDataDirectory + "/ostrel32.bmp");
  settings::WriteOwnSetting(reg, state.env, "TempDirectory", dir.path() + "//");
  run("/s");
  EXPECT_EQ(state.env.tempDirectory, dir.path());
  // A folder the user chose holds the wallpaper bitmap from this start on.
  EXPECT_EQ(state.env.wallpaperBitmapPath, dir.path() + "/ostrel32.bmp");
}

TEST_F(StartupTest, SettingsAndQueueLoadOutsideTheConfigurationWindow) {
  settings::WriteOwnSetting(reg, state.env, "GreenTime", "45");
  run("/s");
  EXPECT_EQ(state.settings.greenTime, 45);
  EXPECT_EQ(queueOpens, 1);
  run("/c");
  EXPECT_EQ(state.settings.greenTime, 0);  // the window loads its own
  // `queueOpens` is not reset by run(), so its staying at 1 shows the configuration window opened
  // no queue.
  EXPECT_EQ(queueOpens, 1);
}

TEST_F(StartupTest, TooOldASystem) {
  // Version 310 on platform 2 is refused. The saver refuses without a box, while the configuration
  // window shows the too-old message.
  os = {310, 2};
  EXPECT_NE(run("/s"), 0);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_NE(run(""), 0);
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0], kTooOldMessage);
  EXPECT_TRUE(modes.ran.empty());
  os = {351, 2};  // the NT family from 3.51 runs
  EXPECT_EQ(run("/s"), 0);
  EXPECT_EQ(state.env.osPlatform, 2);
  EXPECT_EQ(modes.ran, (std::vector<std::string>{"lock", "saver"}));
}

TEST_F(StartupTest, ColourDepthOverride) {
  // A reported 32 bits per pixel is taken as 24. The services built below pass an empty queue
  // opener and 6 in place of the fixture's 0.
  display.f_.bitsPerPixel = 32;
  run("/s");
  EXPECT_EQ(state.env.screenColorDepth, 24);
  state = ProgramState{};
  StartupServices svc{reg, display, windows, boxes, modes,
                      [this](const char* n) { return vars.count(n) ? vars[n] : std::string(); },
                      dir.file("win.ini"), {}, 6, [this] { return os; }};
  Main("/s", svc, state);
  EXPECT_EQ(state.env.screenColorDepth, 4);
}

}  // namespace
}  // namespace lumadex::startup

namespace lumadex::startup {
namespace {

TEST_F(StartupTest, SequentialQueueThatStartsWithTheFirstPicture) {
  struct Row { Int16 order; Flag16 startWithFirst; Int16 expected; };
  // Only order 1 with startWithFirst -1 moves both positions from 2 to 0; the other rows keep 2.
  // The queue opener below writes the row's values into the header as it "opens" the queue.
  for (Row r : {Row{1, -1, 0}, Row{1, 0, 2}, Row{2, -1, 2}}) {
    state = ProgramState{};
    StartupServices svc{reg, display, windows, boxes, modes,
                        [this](const char* n) { return vars.count(n) ? vars[n] : std::string(); },
                        dir.file("win.ini"),
                        [&] {
                          state.queue.header.order = r.order;
                          state.queue.header.startWithFirst = r.startWithFirst;
                          state.queue.header.position = 2;
                          state.queue.currentPosition = 2;
                          return true;
                        },
                        0, [this] { return os; }};
    Main("/s", svc, state);
    EXPECT_EQ(state.queue.currentPosition, r.expected);
    EXPECT_EQ(state.queue.header.position, r.expected);
  }
}

TEST(Protection, WaylandSessionFromTheEnvironment) {
  struct Row {
    const char* wayland;
    const char* type;
    bool want;
  };
  // A non-empty WAYLAND_DISPLAY, or the session type "Wayland", counts as Wayland; "x11" or
  // nothing does not.
  for (Row r : {Row{"", "", false}, Row{"wayland-0", "", true}, Row{"", "Wayland", true}, Row{"", "x11", false}}) {
    auto env = [&](const char* name) {
      return std::string(std::string(name) == "WAYLAND_DISPLAY" ? r.wayland
                         : std::string(name) == "XDG_SESSION_TYPE" ? r.type
                                                                    : "");
    };
    EXPECT_EQ(IsWaylandSession(env), r.want) << "'" << r.wayland << "' '" << r.type << "'";
  }
}

TEST(Protection, LocksOnlyWhereItCanAndNeverWithoutAPassword) {
  struct Row {
    bool on, passwordSet, wayland, lockerAnswers;
    LockWay want;
    bool asked;
  };
  // When switched off there is no lock and no question. Without a password the plan is never to
  // lock. On X11 the plan is the guard. On Wayland the desktop locker is asked, and is used only
  // if it answers. A notice comes with the plan exactly when it ends as NotLocked.
  for (Row r : {Row{false, true, true, true, LockWay::None, false},
                Row{true, true, false, true, LockWay::Guard, false},
                Row{true, false, false, true, LockWay::NotLocked, false},
                Row{true, false, true, true, LockWay::NotLocked, false},
                Row{true, true, true, true, LockWay::DesktopLocker, true},
                Row{true, true, true, false, LockWay::NotLocked, true}}) {
    bool asked = false;
    ProtectionPlan p = PlanProtection(r.on, r.passwordSet, r.wayland, [&] {
      asked = true;
      return r.lockerAnswers;
    });
    EXPECT_EQ(p.way, r.want);
    EXPECT_EQ(asked, r.asked);
    EXPECT_EQ(p.notice.empty(), r.want != LockWay::NotLocked);
  }
}

}  // namespace
}  // namespace lumadex::startup
