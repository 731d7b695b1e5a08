// SPDX-License-Identifier: GPL-3.0-or-later
// XScreenSaver's settings text: our module put in, read back in whatever
// form the settings tool left it, and taken out again without losing what
// the user changed in between.
#include "tool/xscreensaver_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace lumadex::tool {
namespace {

// Enable is expected to list this command with the label "Lumadex32" in front.
constexpr const char* kHack = "/opt/lumadex/bin/lumadex32 -root";

// The "programs:" value as XScreenSaver would read it: the continued lines
// joined, split at the "\n" separators, blanks trimmed.
std::vector<std::string> programs(const std::string& settings) {
  std::istringstream in(settings);
  std::string value;
  bool inList = false;
  for (std::string line; std::getline(in, line);) {
    // Blanks may come before "programs:"; 9 is the length of that word.
    const size_t start = line.find_first_not_of(" \t");
    if (!inList && start != std::string::npos && line.compare(start, 9, "programs:") == 0) {
      inList = true;
      line = line.substr(start + 9);
    } else if (!inList) {
      continue;
    }
    // A trailing backslash continues the value on the next line. It is dropped before joining, and
    // the first line without one ends the value, so later resources are never read.
    const bool more = !line.empty() && line.back() == '\\';
    if (more) line.pop_back();
    value += line;
    if (!more) break;
  }
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    // The separator is the two characters backslash and n, not a newline, hence `at = nl + 2`. For
    // "a \n b \n" the items are "a", "b" and an empty one, which is dropped because it has no
    // non-blank character.
    const size_t nl = value.find("\\n", at);
    std::string item = value.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    const size_t b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
    if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
    if (nl == std::string::npos) break;
    at = nl + 2;
  }
  return out;
}

// Matches only a line beginning at column 0 with the name and a colon. It returns "" for an empty
// value, and "<absent>" so that a missing resource differs from an empty one.
std::string resource(const std::string& settings, const std::string& name) {
  std::istringstream in(settings);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) {
      const size_t v = line.find_first_not_of(" \t", name.size() + 1);
      return v == std::string::npos ? "" : line.substr(v);
    }
  return "<absent>";
}

// Covers a CRLF comment line, tab padding, a disabled "-" entry with a label, and a mode and
// selection that enable must override. The list ends with a separator and then a blank line.
const std::string kMine =
    "# my own settings\r\ntimeout:\t0:11:00\nmode:\t\trandom\nselected:\t4\nprograms:\t\t\t\\\n"
    "\t\t  maze -root\t\t\\n\\\n\t\t- \"Qix (solid)\" qix -root -solid\t\\n\\\n\t\t  xeyes\t\\n\n\n"
    "pointerHysteresis: 10\n";

TEST(XScreenSaverSettings, OurHackComesFirstAndIsSelected) {
  struct Row {
    const char* name;
    std::string before;
    std::vector<std::string> others;  // the user's hacks, still listed after ours
  };
  // The last row's list ends on a continuation backslash with no line after it.
  const Row rows[] = {
      {"no file", "", {}},
      {"list continued from its first line", kMine, {"maze -root", "- \"Qix (solid)\" qix -root -solid", "xeyes"}},
      {"an entry on the programs line", "programs: maze -root \\n\\\n  xeyes \\n\nlock: False\n", {"maze -root", "xeyes"}},
      {"a single entry, not continued", "programs: maze -root\nlock: False\n", {"maze -root"}},
      {"an empty list", "programs:\nlock: False\n", {}},
      {"a list continued to the end of the file", "programs: \\\n  maze -root \\n\\\n", {"maze -root"}},
  };
  for (const Row& r : rows) {
    const std::string after = WithOurXScreenSaverHack(r.before, kHack);
    // Ours always comes first, followed by the user's entries in their original order.
    std::vector<std::string> want = {std::string("\"Lumadex32\" ") + kHack};
    want.insert(want.end(), r.others.begin(), r.others.end());
    EXPECT_EQ(programs(after), want) << r.name << "\n" << after;
    EXPECT_EQ(resource(after, "mode"), "one") << r.name;
    // Index 0 is ours, and mode "one" makes XScreenSaver run only the selected entry.
    EXPECT_EQ(resource(after, "selected"), "0") << r.name;
    EXPECT_TRUE(ReadXScreenSaverChoice(after).runsOurs()) << r.name;
    // A second enable changes nothing.
    EXPECT_EQ(WithOurXScreenSaverHack(after, kHack), after) << r.name;
    // Resources after the list survive the rewrite.
    if (r.before.find("lock: False") != std::string::npos) {
      EXPECT_EQ(resource(after, "lock"), "False") << r.name;
    }
  }
}

// The list as XScreenSaver's settings tool writes it back, ours without
// its label and with the "--" form of the switch.
std::string rewrittenByTheSettingsTool(const std::string& mode, int selected) {
  return "# XScreenSaver Preferences File\n\ntimeout:\t0:12:00\nmode:\t\t" + mode + "\nselected:\t" +
         std::to_string(selected) +
         "\n\nprograms:\t\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\t/usr/bin/lumadex32 --root\t\t\t    \\n\\\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
         "-\t\t\t\tqix --root --solid\t\t\t    \\n\\\n"
         "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\n\n"
         "pointerHysteresis:\t10\n";
}

TEST(XScreenSaverSettings, OursIsFoundInEveryForm) {
  struct Row {
    const char* name;
    std::string text;
    std::optional<int> ours;
    bool runs, disabled;
  };
  // The rows show `runsOurs` needs mode "one" with `selected` equal to our index. A disabled entry
  // still counts as run, while "lumadex32-guard" is not taken for ours.
  const Row rows[] = {
      {"as enable writes it", WithOurXScreenSaverHack(kMine, kHack), 0, true, false},
      {"rewritten by the settings tool", rewrittenByTheSettingsTool("one", 0), 0, true, false},
      {"another one selected", rewrittenByTheSettingsTool("one", 1), 0, false, false},
      {"random among others", rewrittenByTheSettingsTool("random", 0), 0, false, false},
      {"disabled, with a visual, second",
       "mode: one\nselected: 1\nprograms: maze \\n\\\n - GL: \"Lumadex32\" lumadex32 -root \\n\n", 1, true, true},
      {"a program of another name", "mode: one\nselected: 0\nprograms: lumadex32-guard -root \\n\n", std::nullopt,
       false, false},
      {"no file", "", std::nullopt, false, false},
  };
  for (const Row& r : rows) {
    const XScreenSaverChoice c = ReadXScreenSaverChoice(r.text);
    EXPECT_EQ(c.ours, r.ours) << r.name;
    EXPECT_EQ(c.runsOurs(), r.runs) << r.name;
    EXPECT_EQ(c.oursDisabled, r.disabled) << r.name;
  }
  // `ourCommand` keeps the command as the file has it, without the disable dash or visual.
  EXPECT_EQ(ReadXScreenSaverChoice(rewrittenByTheSettingsTool("one", 0)).ourCommand, "/usr/bin/lumadex32 --root");
}

// A missing target fails the test and returns the text unchanged, so a mistyped edit shows up as a
// failure instead of a bad `replace`.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what << " in\n" << text;
  return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST(XScreenSaverSettings, DisableTakesOutOnlyWhatEnablePutIn) {
  struct Row {
    const char* name;
    std::optional<std::string> before;                  // nothing: there was no file
    std::function<std::string(std::string)> userEdit;   // after enable
    std::string want;
  };
  // Stands for a user who changed nothing between enable and disable.
  auto same = [](std::string s) { return s; };
  const Row rows[] = {
      {"untouched: the file as it was", kMine, same, kMine},
      {"untouched, an entry on the programs line", std::string("programs: maze -root \\n\\\n  xeyes \\n\n"), same,
       "programs: maze -root \\n\\\n  xeyes \\n\n"},
      {"untouched, no list", std::string("lock: True\n"), same, "lock: True\n"},
      {"Blank after changed from 11 to 12 minutes", kMine,
       [](std::string s) { return replaced(s, "0:11:00", "0:12:00"); }, replaced(kMine, "0:11:00", "0:12:00")},
      {"another hack chosen: its index moves down with ours gone", kMine,
       [](std::string s) { return replaced(s, "selected:\t\t0", "selected:\t\t3"); },
       replaced(replaced(kMine, "mode:\t\trandom", "mode:\t\tone"), "selected:\t4", "selected:\t\t2")},
      {"rewritten by the settings tool", std::string("mode: random\nselected: 1\n"),
       [](std::string) { return rewrittenByTheSettingsTool("one", 0); },
       "# XScreenSaver Preferences File\n\ntimeout:\t0:12:00\nmode: random\nselected: 1\n\n"
       "programs:\t\t\t\t\t\t\t\t      \\\n"
       "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
       "-\t\t\t\tqix --root --solid\t\t\t    \\n\\\n"
       "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\n\n"
       "pointerHysteresis:\t10\n"},
      {"rewritten, ours last on the list", std::string("mode: blank\n"),
       [](std::string) { return std::string("mode: one\nselected: 1\nprograms: \\\n  maze \\n\\\n  lumadex32 --root \\n\n") + "lock: False\n"; },
       "mode: blank\nprograms: \\\n  maze \\n\nlock: False\n"},
      {"ours shares a line with another entry", std::string(""),
       [](std::string) { return std::string("mode: one\nselected: 0\nprograms: lumadex32 -root \\n maze \\n\n"); },
       "programs:\t\t\t\t\t\t\t\t      \\\n\t\t\t\t  maze \\n\n"},
      {"no file before, nothing changed", std::nullopt, same, ""},
      {"no file before, a timeout set since", std::nullopt, [&](std::string s) { return "timeout: 0:20:00\n" + s; },
       "timeout: 0:20:00\n"},
  };
  for (const Row& r : rows) {
    // A missing file reaches enable as empty text, while disable still receives `nullopt`.
    const std::string enabled = r.userEdit(WithOurXScreenSaverHack(r.before.value_or(""), kHack));
    const std::string after = WithoutOurXScreenSaverHack(enabled, r.before, kHack);
    EXPECT_EQ(after, r.want) << r.name << "\n--- enabled:\n" << enabled;
    EXPECT_FALSE(ReadXScreenSaverChoice(after).ours) << r.name;
  }
}

// An entry already present before enable is reused, not duplicated, and disable leaves it in
// place, returning the file exactly as it was.
TEST(XScreenSaverSettings, AnEntryListedBeforeEnableStays) {
  const std::string mine = "mode: random\nprograms: maze \\n\\\n  lumadex32 -root \\n\n";
  const std::string enabled = WithOurXScreenSaverHack(mine, kHack);
  EXPECT_EQ(programs(enabled), (std::vector<std::string>{"maze", "lumadex32 -root"}));
  EXPECT_EQ(resource(enabled, "selected"), "1");
  EXPECT_EQ(WithoutOurXScreenSaverHack(enabled, mine, kHack), mine);
}

}  // namespace
}  // namespace lumadex::tool
