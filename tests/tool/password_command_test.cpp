// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's password command: the password is read, never taken from the
// command line, and protection is never left on without one.
#include "tool/password_command.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "platform/password.h"

namespace lumadex::tool {
namespace {

class PasswordCommandTest : public ::testing::Test {
 protected:
  // Answers are handed out in order, one for each prompt. Once they run out the reader returns
  // nullopt, as when input ends. Every prompt text is recorded in prompts.
  int run(const std::string& cmd, std::deque<std::string> answers) {
    out.str("");
    err.str("");
    prompts.clear();
    SecretReader read = [&](const char* prompt) -> std::optional<std::string> {
      prompts.emplace_back(prompt);
      if (answers.empty()) return std::nullopt;
      std::string a = answers.front();
      answers.pop_front();
      return a;
    };
    return RunPasswordCommand({cmd}, reg, read, out, err);
  }
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  // pw works on the same registry as the command, so the command's effects are checked through it.
  platform::ScreenSaverPassword pw{reg};
  std::ostringstream out, err;
  std::vector<std::string> prompts;
};

TEST_F(PasswordCommandTest, SetChangeStatusAndClear) {
  EXPECT_EQ(run("status", {}), 0);
  EXPECT_EQ(out.str(), "password: not set\nprotection: off\n");
  EXPECT_EQ(run("set", {"first", "first"}), 0);
  // Setting a first password asks twice and never asks for an old one.
  EXPECT_EQ(prompts, (std::vector<std::string>{"New password: ", "Retype new password: "}));
  EXPECT_TRUE(pw.verify("first"));
  // Protection is switched on directly, so status can report it and clear can be seen turning it
  // off.
  ASSERT_TRUE(pw.setProtection(true));
  // A change asks for the old one first.
  EXPECT_EQ(run("set", {"wrong", "second", "second"}), 1);
  EXPECT_NE(err.str().find("old password is not correct"), std::string::npos);
  EXPECT_EQ(run("set", {"first", "second", "second"}), 0);
  EXPECT_TRUE(pw.verify("second"));
  EXPECT_EQ(run("status", {}), 0);
  EXPECT_EQ(out.str(), "password: set\nprotection: on\n");
  // Removing it switches protection off.
  EXPECT_EQ(run("clear", {"second"}), 0);
  EXPECT_FALSE(pw.isSet());
  EXPECT_FALSE(pw.protectionOn());
}

TEST_F(PasswordCommandTest, RefusesWhatWouldLeaveNoUsablePassword) {
  struct Row {
    const char* name;
    const char* cmd;
    std::deque<std::string> answers;
  };
  // Each row must fail without storing a password: a mismatch, an empty password, input ending
  // after one answer, no input at all, or an unknown command.
  for (const Row& r : {Row{"mismatch", "set", {"one", "two"}}, Row{"empty", "set", {"", ""}},
                       Row{"input ended", "set", {"one"}}, Row{"nothing typed", "set", {}},
                       Row{"no such command", "show", {}}}) {
    EXPECT_NE(run(r.cmd, r.answers), 0) << r.name;
    EXPECT_FALSE(pw.isSet()) << r.name;
  }
}

}  // namespace
}  // namespace lumadex::tool
