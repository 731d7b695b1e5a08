// SPDX-License-Identifier: GPL-3.0-or-later
// Making the program the session's screen saver, and undoing it: what the
// command says, its exit status and the files it leaves, with the programs
// and the daemon of the machine stood in for.
#include "tool/desktop_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "support/temp_dir.h"
#include "tool/xscreensaver_settings.h"

namespace lumadex::tool {
namespace {

namespace fs = std::filesystem;
using lumadex::testing::ReadText;
using lumadex::testing::TempDir;
using lumadex::testing::WriteText;

// A user's own settings with a continued programs list; later tests compare files back against
// this text byte for byte.
constexpr const char* kMine = "# mine\ntimeout:\t0:11:00\nmode:\t\trandom\nprograms:\t\\\n\t\t  maze -root\t\\n\\\n";
// Autostart entries the command writes under the config folder that run() passes, not under the
// system folder in facts.
constexpr const char* kDaemonEntry = "config/autostart/lumadex32-xscreensaver.desktop";
constexpr const char* kXssLockEntry = "config/autostart/lumadex32-xss-lock.desktop";

class DesktopTest : public ::testing::Test {
 protected:
  // Held by pointer so each table row can swap in a fresh, empty home.
  std::unique_ptr<TempDir> home = std::make_unique<TempDir>();
  std::set<std::string> installed = {"xscreensaver"};
  bool running = false;
  DesktopFacts facts;
  std::ostringstream out, err;

  void SetUp() override {
    // The facts stand in for the machine: installed programs come from the set, the daemon's state
    // from running, and the system autostart folder lies inside the temporary home.
    facts.installed = [this](const std::string& p) { return installed.count(p) > 0; };
    facts.xscreensaverRunning = [this] { return running; };
    facts.autostartDirs = {file("xdg/autostart")};
  }
  int run(std::vector<std::string> args) {
    // Both streams are cleared so each call's output is checked on its own.
    out.str("");
    err.str("");
    return RunDesktopCommand(args, home->path(), file("config"), "/opt/lumadex/bin/lumadex32", facts, out, err);
  }
  std::string status() {
    // Asserts that status itself succeeds and returns only its standard output.
    EXPECT_EQ(run({"status"}), 0);
    return out.str();
  }
  std::string file(const std::string& name) const { return home->file(name); }
  bool has(const std::string& name) const { return fs::exists(file(name)); }
};

TEST_F(DesktopTest, EnableChecksThatSomethingWillRunTheSaver) {
  struct Row {
    const char* name;
    std::set<std::string> installed;
    bool running;
    bool systemStartsDaemon;  // an autostart entry of the system starts XScreenSaver
    std::vector<std::string> args;
    int exit;
    const char* says;        // in the output (stdout, or stderr on failure)
    bool xscreensaverFile;   // ~/.xscreensaver written
    bool daemonEntry;        // our autostart entry for the daemon
    bool xssLockEntry;
    const char* statusSays;
  };
  const Row rows[] = {
      {"daemon running", {"xscreensaver"}, true, false, {"enable"}, 0, "daemon is running", true, false, false,
       "its daemon is running"},
      {"daemon not running: it gets an autostart entry", {"xscreensaver"}, false, false, {"enable"}, 0,
       "it now starts with your session", true, true, false, "starts with your next login"},
      {"daemon started by the system at login", {"xscreensaver"}, false, true, {"enable"}, 0,
       "starts with your next login", true, false, false, "starts with your next login"},
      {"XScreenSaver asked for but not installed", {"xss-lock"}, false, false, {"--xscreensaver", "enable"}, 1,
       "XScreenSaver is not installed", false, false, false, "XScreenSaver: not installed"},
      {"xss-lock asked for but not installed", {"xscreensaver"}, true, false, {"--xss-lock", "enable"}, 1,
       "xss-lock is not installed", false, false, false, "xss-lock: not installed"},
      {"neither installed", {}, false, false, {"enable"}, 1, "neither XScreenSaver nor xss-lock", false, false, false,
       "xss-lock: not installed"},
      {"xss-lock without XScreenSaver", {"xss-lock"}, false, false, {"enable"}, 0, "xss-lock -- /opt/lumadex/bin/lumadex32 /S &",
       false, false, true, "starts lumadex32 /S when the session goes idle"},
  };
  for (const Row& r : rows) {
    home = std::make_unique<TempDir>();
    // Re-pointed after the new home, since file() builds paths from whichever home is current.
    facts.autostartDirs = {file("xdg/autostart")};
    installed = r.installed;
    running = r.running;
    // A system entry that runs xscreensaver makes the command trust it and write no daemon entry
    // of its own, as the third row expects.
    if (r.systemStartsDaemon)
      WriteText(file("xdg/autostart/xscreensaver.desktop"), "[Desktop Entry]\nExec=xscreensaver -nosplash\n");
    EXPECT_EQ(run(r.args), r.exit) << r.name << "\n" << out.str() << err.str();
    // The expected text is looked for in stderr when the row fails, otherwise in stdout.
    EXPECT_NE((r.exit ? err.str() : out.str()).find(r.says), std::string::npos) << r.name << "\n" << out.str() << err.str();
    EXPECT_EQ(has(".xscreensaver"), r.xscreensaverFile) << r.name;
    EXPECT_EQ(has(kDaemonEntry), r.daemonEntry) << r.name;
    EXPECT_EQ(has(kXssLockEntry), r.xssLockEntry) << r.name;
    if (r.daemonEntry) {
      // Our entry starts the daemon with "-no-splash", unlike the "-nosplash" spelling of the
      // system entry.
      EXPECT_NE(ReadText(file(kDaemonEntry)).find("\nExec=xscreensaver -no-splash\n"), std::string::npos);
    }
    EXPECT_NE(status().find(r.statusSays), std::string::npos) << r.name << "\n" << out.str();
    // Disable takes out whatever enable put in.
    EXPECT_EQ(run({"disable"}), 0) << r.name;
    EXPECT_FALSE(has(".xscreensaver") || has(kDaemonEntry) || has(kXssLockEntry)) << r.name << "\n" << out.str();
  }
}

TEST_F(DesktopTest, StatusSaysWhenNothingWillBlankTheScreen) {
  // Set up by hand (or by an older version), daemon neither running nor started.
  WriteText(file(".xscreensaver"), WithOurXScreenSaverHack(kMine, "/opt/lumadex/bin/lumadex32 -root"));
  EXPECT_NE(status().find("its daemon is not running and nothing starts it: the screen will not blank"),
            std::string::npos)
      << out.str();
  running = true;
  EXPECT_NE(status().find("lumadex32 is its screen saver"), std::string::npos) << out.str();
}

TEST_F(DesktopTest, DisableKeepsTheUsersLaterChangesAndTheFileMode) {
  running = true;
  WriteText(file(".xscreensaver"), kMine);
  // A mode other than the default makes the later mode check show that disable keeps it.
  ASSERT_EQ(::chmod(file(".xscreensaver").c_str(), 0644), 0);
  ASSERT_EQ(run({"enable"}), 0) << err.str();
  // "Blank after" changed from 11 to 12 minutes, then enable again.
  std::string enabled = ReadText(file(".xscreensaver"));
  // Imitates the user changing the timeout after enable; a second enable must leave that edit
  // untouched.
  enabled.replace(enabled.find("0:11:00"), 7, "0:12:00");
  WriteText(file(".xscreensaver"), enabled);
  ASSERT_EQ(run({"enable"}), 0) << err.str();
  EXPECT_EQ(ReadText(file(".xscreensaver")), enabled);
  ASSERT_EQ(run({"disable"}), 0) << err.str();

  // Disable takes out only our hack, so the expected file is kMine with the user's 12-minute
  // timeout.
  std::string want = kMine;
  want.replace(want.find("0:11:00"), 7, "0:12:00");
  EXPECT_EQ(ReadText(file(".xscreensaver")), want);
  struct stat st {};
  ASSERT_EQ(::stat(file(".xscreensaver").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // The copy made at the first enable stays with the original text, even after disable.
  EXPECT_EQ(ReadText(file(".xscreensaver.lumadex32-backup")), kMine);  // the backup stays a backup

  // A second disable finds nothing of ours and leaves the file as it was.
  ASSERT_EQ(run({"disable"}), 0);
  EXPECT_NE(out.str().find("nothing to undo"), std::string::npos);
  EXPECT_EQ(ReadText(file(".xscreensaver")), want);
}

TEST_F(DesktopTest, ALineRewrittenByTheSettingsToolIsStillOurs) {
  running = true;
  WriteText(file(".xscreensaver"), "mode: random\n");
  ASSERT_EQ(run({"enable"}), 0);
  // The rewrite indents with tabs, changes the mode to "one", adds a "selected" line and names our
  // program by another path with "--root".
  const std::string rewritten =
      "mode:\t\tone\nselected:\t0\nprograms:\t\\\n\t\t\t\t/usr/bin/lumadex32 --root\t\\n\\\n\t\t\t\tmaze --root\t\\n\n";
  WriteText(file(".xscreensaver"), rewritten);
  EXPECT_NE(status().find("lumadex32 is its screen saver (/usr/bin/lumadex32 --root"), std::string::npos) << out.str();
  ASSERT_EQ(run({"disable"}), 0);
  // Disable restores the original mode line, drops the selected line and our program line, and
  // keeps the maze line as rewritten.
  EXPECT_EQ(ReadText(file(".xscreensaver")), "mode: random\nprograms:\t\\\n\t\t\t\tmaze --root\t\\n\n");
}

TEST_F(DesktopTest, HelpAndBadUsage) {
  // Help exits 0 and writes no settings file.
  EXPECT_EQ(run({"enable", "--help"}), 0);
  EXPECT_NE(out.str().find("usage: lumadex-tool desktop"), std::string::npos);
  EXPECT_FALSE(has(".xscreensaver"));
  // Two actions, no action, or an unknown option each give the usage exit status 2.
  EXPECT_EQ(run({"enable", "disable"}), 2);
  EXPECT_EQ(run({}), 2);
  EXPECT_EQ(run({"--bogus", "enable"}), 2);
}

}  // namespace
}  // namespace lumadex::tool
