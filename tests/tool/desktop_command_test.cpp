// SPDX-License-Identifier: GPL-3.0-or-later
// Making the program the session's screen saver, and undoing it.
#include "tool/desktop_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/temp_dir.h"

namespace lumadex::tool {
namespace {

using lumadex::testing::ReadText;
using lumadex::testing::TempDir;
using lumadex::testing::WriteText;

constexpr const char* kHack = "/opt/lumadex/bin/lumadex32 -root";

// The "programs:" value as XScreenSaver would read it: the continued lines
// joined, split at the "\n" separators, blanks trimmed.
std::vector<std::string> programs(const std::string& settings) {
  std::istringstream in(settings);
  std::string value;
  bool inList = false;
  for (std::string line; std::getline(in, line);) {
    const size_t start = line.find_first_not_of(" \t");
    if (!inList && start != std::string::npos && line.compare(start, 9, "programs:") == 0) {
      inList = true;
      line = line.substr(start + 9);
    } else if (!inList) {
      continue;
    }
    const bool more = !line.empty() && line.back() == '\\';
    if (more) line.pop_back();
    value += line;
    if (!more) break;
  }
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t nl = value.find("\\n", at);
    std::string item = value.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    const size_t b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
    if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
    if (nl == std::string::npos) break;
    at = nl + 2;
  }
  return out;
}

std::string resource(const std::string& settings, const std::string& name) {
  std::istringstream in(settings);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) {
      const size_t v = line.find_first_not_of(" \t", name.size() + 1);
      return v == std::string::npos ? "" : line.substr(v);
    }
  return "<absent>";
}

TEST(XScreenSaverSettings, OurHackComesFirstAndIsSelected) {
  struct Row {
    const char* name;
    std::string before;
    std::vector<std::string> others;  // the user's hacks, still listed after ours
  };
  const Row rows[] = {
      {"no file", "", {}},
      {"list continued from its first line",
       "timeout:\t0:10:00\nmode:\t\trandom\nselected:\t4\nprograms:\t\t\t\\\n\t\t  maze -root\t\t\\n\\\n"
       "\t\t- \"Qix (solid)\" qix -root -solid\t\\n\\\n\t\t  xeyes\t\\n\n\npointerHysteresis: 10\n",
       {"maze -root", "- \"Qix (solid)\" qix -root -solid", "xeyes"}},
      {"an entry on the programs line", "programs: maze -root \\n\\\n  xeyes \\n\nlock: False\n", {"maze -root", "xeyes"}},
      {"a single entry, not continued", "programs: maze -root\nlock: False\n", {"maze -root"}},
      {"an empty list", "programs:\nlock: False\n", {}},
      {"a list continued to the end of the file", "programs: \\\n  maze -root \\n\\\n", {"maze -root"}},
  };
  for (const Row& r : rows) {
    const std::string after = WithOurXScreenSaverHack(r.before, kHack);
    std::vector<std::string> want = {std::string("\"Lumadex32\" ") + kHack};
    want.insert(want.end(), r.others.begin(), r.others.end());
    EXPECT_EQ(programs(after), want) << r.name << "\n" << after;
    EXPECT_EQ(resource(after, "mode"), "one") << r.name;
    EXPECT_EQ(resource(after, "selected"), "0") << r.name;
    EXPECT_TRUE(ListsXScreenSaverHack(after, kHack)) << r.name;
    if (r.before.find("lock: False") != std::string::npos) {
      EXPECT_EQ(resource(after, "lock"), "False") << r.name;
    }
  }
}

class DesktopTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::ostringstream out, err;
  int run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return RunDesktopCommand(args, dir.path(), dir.file("config"), "/opt/lumadex/bin/lumadex32", out, err);
  }
};

TEST_F(DesktopTest, XScreenSaverFileIsGivenBackByteForByte) {
  const std::string mine = "# my own settings\r\ntimeout: 0:05:00\nprograms: \\\n  maze -root \\n\\\n";
  WriteText(dir.file(".xscreensaver"), mine);
  ASSERT_EQ(run({"--xscreensaver", "enable"}), 0) << err.str();
  ASSERT_EQ(run({"--xscreensaver", "enable"}), 0);  // twice: still one entry of ours
  const std::string enabled = ReadText(dir.file(".xscreensaver"));
  EXPECT_EQ(programs(enabled).size(), 2u) << enabled;
  ASSERT_EQ(run({"status"}), 0);
  EXPECT_NE(out.str().find("lumadex32 is its screen saver"), std::string::npos) << out.str();
  ASSERT_EQ(run({"disable"}), 0);
  EXPECT_EQ(ReadText(dir.file(".xscreensaver")), mine);
  EXPECT_FALSE(std::filesystem::exists(dir.file(".xscreensaver.lumadex32-backup")));
}

TEST_F(DesktopTest, WithoutAFileDisableRemovesTheOneEnableMade) {
  ASSERT_EQ(run({"--xscreensaver", "enable"}), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file(".xscreensaver")));
  ASSERT_EQ(run({"disable"}), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file(".xscreensaver")));
  ASSERT_EQ(run({"disable"}), 0);
  EXPECT_NE(out.str().find("nothing to undo"), std::string::npos);
}

TEST_F(DesktopTest, XssLockGetsAnAutostartEntry) {
  ASSERT_EQ(run({"--xss-lock", "enable"}), 0) << err.str();
  const std::string entry = ReadText(dir.file("config/autostart/lumadex32-xss-lock.desktop"));
  EXPECT_NE(entry.find("\nExec=xss-lock -- /opt/lumadex/bin/lumadex32 /S\n"), std::string::npos) << entry;
  ASSERT_EQ(run({"disable"}), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("config/autostart/lumadex32-xss-lock.desktop")));
  EXPECT_EQ(run({"enable", "disable"}), 2);
  EXPECT_EQ(run({}), 2);
}

}  // namespace
}  // namespace lumadex::tool
