// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/password.h"

#include <gtest/gtest.h>

#include "platform/file_store.h"
#include "support/temp_dir.h"

namespace lumadex::platform {
namespace {

std::string storedHash(MemoryRegistryStore& s) {
  const RegValue* v = s.tree.find(kDesktopKey, kPasswordHashValue);
  return v ? std::string(v->data.begin(), std::find(v->data.begin(), v->data.end(), 0)) : "";
}

class PasswordTest : public ::testing::Test {
 protected:
  MemoryRegistryStore user, machine;
  Registry reg{user, machine};
  ScreenSaverPassword pw{reg};
};

TEST_F(PasswordTest, StoresOnlyAnArgon2idHashAndVerifiesIt) {
  EXPECT_FALSE(pw.isSet());
  EXPECT_TRUE(pw.verify("anything"));  // no password set
  ASSERT_EQ(pw.change("", "correct horse", "correct horse"), ChangeResult::Changed);
  std::string hash = storedHash(user);
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("correct horse"), std::string::npos);
  EXPECT_TRUE(pw.isSet());
  EXPECT_TRUE(pw.verify("correct horse"));
  EXPECT_FALSE(pw.verify("correct hors"));
  EXPECT_FALSE(pw.verify(""));
}

TEST_F(PasswordTest, ChangeChecksTheOldPasswordAndTheConfirmation) {
  ASSERT_EQ(pw.change("", "first", "first"), ChangeResult::Changed);
  std::string before = storedHash(user);
  EXPECT_EQ(pw.change("wrong", "second", "second"), ChangeResult::WrongOld);
  EXPECT_EQ(pw.change("first", "second", "secnod"), ChangeResult::Mismatch);
  EXPECT_EQ(storedHash(user), before);
  EXPECT_EQ(pw.change("first", "second", "second"), ChangeResult::Changed);
  EXPECT_TRUE(pw.verify("second"));
  EXPECT_FALSE(pw.verify("first"));
  // An empty new password removes it.
  EXPECT_EQ(pw.change("second", "", ""), ChangeResult::Changed);
  EXPECT_FALSE(pw.isSet());
}

TEST_F(PasswordTest, ProtectionSwitchIsADword) {
  EXPECT_FALSE(pw.protectionOn());
  ASSERT_TRUE(pw.setProtection(true));
  EXPECT_EQ(*user.tree.find(kDesktopKey, "screensaveusepassword"), RegValue::fromDword(1));
  EXPECT_TRUE(pw.protectionOn());
  user.tree.set(kDesktopKey, kUsePasswordValue, RegValue::fromString("0"));
  EXPECT_FALSE(pw.protectionOn());
}

TEST_F(PasswordTest, ADamagedStoreFailsClosed) {
  user.state = StoreHealth::Damaged;
  EXPECT_TRUE(pw.protectionOn());
  EXPECT_TRUE(pw.isSet());
  EXPECT_FALSE(pw.verify(""));
  EXPECT_FALSE(pw.verify("anything"));
  EXPECT_EQ(pw.change("", "new", "new"), ChangeResult::StoreFailed);
}

TEST_F(PasswordTest, AHashItCannotCheckAcceptsNothing) {
  // For example the old system's own scrambled value, imported by mistake.
  user.tree.set(kDesktopKey, kPasswordHashValue, RegValue::fromString("31 7a 0c"));
  EXPECT_FALSE(pw.verify(""));
  EXPECT_FALSE(pw.verify("31 7a 0c"));
}

TEST(WrongAnswerDelay, GrowsToACap) {
  EXPECT_EQ(WrongAnswerDelay(0).count(), 0);
  EXPECT_EQ(WrongAnswerDelay(1).count(), 1000);
  EXPECT_EQ(WrongAnswerDelay(2).count(), 2000);
  EXPECT_EQ(WrongAnswerDelay(3).count(), 4000);
  EXPECT_EQ(WrongAnswerDelay(4).count(), 8000);
  EXPECT_EQ(WrongAnswerDelay(50).count(), 8000);
}

// A store damaged above the password settings: one start of the program
// (which always writes "QueueName") must keep them and every setting after
// the bad line.
TEST(PasswordAfterDamage, ABadLineAboveThePasswordCostsNothing) {
  lumadex::testing::TempDir dir;
  const std::string path = dir.file("user.reg");
  {
    FileRegistryStore user(path, "HKEY_CURRENT_USER", RecordPasswordDamage);
    MemoryRegistryStore machine;
    Registry reg{user, machine};
    ScreenSaverPassword pw(reg);
    ASSERT_EQ(pw.change("", "secret", "secret"), ChangeResult::Changed);
    ASSERT_TRUE(pw.setProtection(true));
    ASSERT_TRUE(user.setValue("Software\\App", "SCTime", RegValue::fromString("30")));
  }
  std::string text = lumadex::testing::ReadText(path);
  const size_t at = text.find("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n");
  ASSERT_NE(at, std::string::npos);
  text.insert(text.find('\n', at) + 1, "this line is damaged\n");
  lumadex::testing::WriteText(path, text);

  FileRegistryStore user(path, "HKEY_CURRENT_USER", RecordPasswordDamage);
  MemoryRegistryStore machine;
  Registry reg{user, machine};
  ASSERT_EQ(user.health(), StoreHealth::Damaged);
  ASSERT_TRUE(user.setValue("Software\\App", "QueueName", RegValue::fromString("/q.qu2")));
  ASSERT_EQ(user.health(), StoreHealth::Intact);
  ScreenSaverPassword pw(reg);
  EXPECT_TRUE(pw.protectionOn());
  EXPECT_TRUE(pw.verify("secret"));
  EXPECT_FALSE(pw.verify(""));
  EXPECT_TRUE(user.snapshot().find("Software\\App", "SCTime"));
  EXPECT_FALSE(user.snapshot().find(kDesktopKey, kPasswordLostValue));
}

// When the damaged lines were the password settings themselves, the session
// stays protected after the rewrite, no password opens it, and setting a
// new password ends that.
TEST(PasswordAfterDamage, LostPasswordSettingsStayProtectedUntilSetAgain) {
  lumadex::testing::TempDir dir;
  const std::string path = dir.file("user.reg");
  lumadex::testing::WriteText(path,
                              "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                              "\"ScreenSaveUsePassword\"=dword:0000000\x01\n"
                              "\"ScreenSavePasswordHash\"=\"$argon2id$cut short\n"
                              "[HKEY_CURRENT_USER\\Software\\App]\n\"SCTime\"=\"30\"\n");
  FileRegistryStore user(path, "HKEY_CURRENT_USER", RecordPasswordDamage);
  MemoryRegistryStore machine;
  Registry reg{user, machine};
  ScreenSaverPassword pw(reg);
  ASSERT_TRUE(user.setValue("Software\\App", "QueueName", RegValue::fromString("/q.qu2")));
  ASSERT_EQ(user.health(), StoreHealth::Intact);
  EXPECT_TRUE(pw.protectionOn());
  EXPECT_TRUE(pw.isSet());
  EXPECT_FALSE(pw.verify(""));
  EXPECT_FALSE(pw.verify("anything"));

  ASSERT_EQ(pw.change("", "new one", "new one"), ChangeResult::Changed);
  EXPECT_FALSE(user.snapshot().find(kDesktopKey, kPasswordLostValue));
  EXPECT_TRUE(pw.verify("new one"));
  EXPECT_FALSE(pw.verify(""));
}

// Damage elsewhere in a store that never had a password does not invent one.
TEST(PasswordAfterDamage, DamageAwayFromThePasswordChangesNothing) {
  lumadex::testing::TempDir dir;
  const std::string path = dir.file("user.reg");
  lumadex::testing::WriteText(path,
                              "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Software\\App]\nnonsense\n\"SCTime\"=\"30\"\n");
  FileRegistryStore user(path, "HKEY_CURRENT_USER", RecordPasswordDamage);
  MemoryRegistryStore machine;
  Registry reg{user, machine};
  ASSERT_TRUE(user.setValue("Software\\App", "QueueName", RegValue::fromString("/q.qu2")));
  ScreenSaverPassword pw(reg);
  EXPECT_FALSE(pw.protectionOn());
  EXPECT_FALSE(pw.isSet());
}

}  // namespace
}  // namespace lumadex::platform
