// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/settings_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_dir.h"

namespace lumadex::tool {
namespace {

// Each test gets fresh in-memory user and machine stores behind one Registry. `run` empties `out`
// and `err` before every command, so each expectation sees only the output of that one call.
class SettingsCommandTest : public ::testing::Test {
 protected:
  // Returns the command's exit code. The tests expect 0 on success, 1 when a lookup or import
  // fails, and 2 when the arguments themselves are refused.
  int run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return RunSettingsCommand(args, reg, out, err);
  }
  // These must stay declared before `reg`, because `reg` is built from them and members are
  // initialised in declaration order.
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  std::ostringstream out, err;
};

TEST_F(SettingsCommandTest, SetGetListAcrossKeys) {
  EXPECT_EQ(run({"set", "SCTime", "45"}), 0);
  // Asking for "sctime" finds "SCTime", so value names match regardless of case.
  EXPECT_EQ(run({"get", "sctime"}), 0);
  EXPECT_EQ(out.str(), "45\n");
  EXPECT_EQ(run({"--key", "Control Panel\\Desktop", "set", "--dword", "ScreenSaveUsePassword", "1"}), 0);
  // With `--key`, the value lands under that key in the user tree as a DWORD, not under the
  // default key.
  EXPECT_EQ(*user.tree.find("Control Panel\\Desktop", "ScreenSaveUsePassword"), platform::RegValue::fromDword(1));
  // The quotes and slashes in this value check the escaping in the JSON listing below.
  EXPECT_EQ(run({"--section", "Ostrel32", "set", "QueueName", "/q/a \"b\".qu2"}), 0);
  EXPECT_EQ(run({"--section", "Ostrel32", "--json", "list"}), 0);
  EXPECT_EQ(out.str(), "{\"QueueName\":{\"type\":\"REG_SZ\",\"value\":\"/q/a \\\"b\\\".qu2\"}}\n");
  // A plain `list` shows only SCTime, so values set under `--section` or `--key` stay apart from
  // the default location.
  EXPECT_EQ(run({"list"}), 0);
  EXPECT_EQ(out.str(), "SCTime=45\n");
  EXPECT_EQ(run({"delete", "SCTime"}), 0);
  EXPECT_EQ(run({"get", "SCTime"}), 1);
  // After `delete`, `get` fails with 1 rather than 2: the request was valid but found nothing.
  EXPECT_NE(err.str().find("no value"), std::string::npos);
}

TEST_F(SettingsCommandTest, BadInputIsRefusedClearly) {
  struct Row { std::vector<std::string> args; };
  // Every row is a usage error: no command, an unknown command or option, missing operands, a
  // negative or non-numeric DWORD, or a CR or LF inside a value name or key.
  for (const auto& r : {Row{{}}, Row{{"frobnicate"}}, Row{{"get"}}, Row{{"set", "a"}}, Row{{"--root", "x", "list"}},
                        Row{{"--key"}}, Row{{"set", "--dword", "a", "-1"}}, Row{{"set", "--dword", "a", "12x"}},
                        Row{{"--bogus", "list"}}, Row{{"set", "bad\nname", "v"}}, Row{{"set", "cr\rname", "v"}},
                        Row{{"--key", "Soft\nware", "set", "a", "v"}}}) {
    EXPECT_EQ(run(r.args), 2);
    EXPECT_FALSE(err.str().empty());
  }
  // No refused command wrote anything to the user store, not even partly.
  EXPECT_TRUE(user.tree.keys.empty());
}

TEST_F(SettingsCommandTest, ImportsAWindowsExport) {
  lumadex::testing::TempDir dir;
  std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Halvoran\\Lumadex32]\r\n"
      "\"SCTime\"=\"12\"\r\n\"Background\"=\"black\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\VB and VBA Program Settings\\Halvoran\\Lumadex32]\r\n"
      "\"FilePath\"=\"C:\\\\Program Files\\\\Lumadex32\"\r\n";
  // A BOM followed by each byte with a zero after it forms UTF-16LE, which holds only because the
  // text is plain ASCII.
  std::string utf16 = "\xFF\xFE";
  for (char c : text) utf16 += std::string{c, '\0'};
  lumadex::testing::WriteText(dir.file("export.reg"), utf16);
  // Only the two HKEY_CURRENT_USER values count; the machine section is reported on `err` and
  // skipped.
  EXPECT_EQ(run({"import", dir.file("export.reg")}), 0);
  EXPECT_EQ(out.str(), "imported 2 value(s)\n");
  EXPECT_NE(err.str().find("HKEY_LOCAL_MACHINE"), std::string::npos);  // said what it left out
  EXPECT_EQ(run({"get", "Background"}), 0);
  EXPECT_EQ(out.str(), "black\n");
  EXPECT_TRUE(machine.tree.keys.empty());

  lumadex::testing::WriteText(dir.file("bad.reg"), "not an export\n");
  // An unreadable or missing file exits 1, a failed input, not the usage code 2.
  EXPECT_EQ(run({"import", dir.file("bad.reg")}), 1);
  EXPECT_EQ(run({"import", dir.file("missing.reg")}), 1);
}

}  // namespace
}  // namespace lumadex::tool
