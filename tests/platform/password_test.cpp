// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/password.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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

// The guard checks a typed password against the store as it is on disk at
// that moment, with the same tolerant reader as the rest of the program. No
// fault of the store may turn the right password away, and none may let a
// wrong one in: a hash that can be read is checked, and where it cannot be
// read the copy that every change keeps is.
TEST(PasswordAfterDamage, TheRightPasswordOpensWhateverHappenedToTheStore) {
  struct Row {
    const char* name;
    std::function<void(const std::string& path, std::string& text)> damage;
    bool fromOldVersion;  // set before copies were kept: the saver's start makes one
  };
  auto insertAfter = [](std::string& text, const std::string& marker, const std::string& line) {
    const size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << marker;
    text.insert(text.find('\n', at) + 1, line);
  };
  const Row rows[] = {
      {"a bad line above the password",
       [&](const std::string&, std::string& t) { insertAfter(t, "Control Panel\\Desktop]", "this line is not valid\n"); },
       false},
      {"a bad line in another key",
       [&](const std::string&, std::string& t) { insertAfter(t, "Software\\App]", "this line is not valid\n"); },
       false},
      {"a bad line at the end", [](const std::string&, std::string& t) { t += "this line is not valid\n"; }, false},
      {"the hash line cut short",
       [](const std::string&, std::string& t) {
         const size_t at = t.find("\"ScreenSavePasswordHash\"");
         t.erase(t.find('\n', at) - 20, 20);
       },
       false},
      {"the hash line cut short, password set by an older version",
       [](const std::string&, std::string& t) {
         const size_t at = t.find("\"ScreenSavePasswordHash\"");
         t.erase(t.find('\n', at) - 20, 20);
       },
       true},
      {"binary garbage", [](const std::string&, std::string& t) { t = std::string("\0\xff\x13 not a store", 15); }, false},
      {"an empty file", [](const std::string&, std::string& t) { t.clear(); }, false},
      {"the store deleted", [](const std::string& path, std::string&) { std::filesystem::remove(path); }, false},
      {"a store that cannot be read",
       [](const std::string& path, std::string&) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    lumadex::testing::TempDir dir;
    const std::string path = dir.file("user.reg"), copy = dir.file("password.hash");
    {
      FileRegistryStore user(path, "HKEY_CURRENT_USER", RecordPasswordDamage);
      MemoryRegistryStore machine;
      Registry reg{user, machine};
      ScreenSaverPassword pw(reg, r.fromOldVersion ? std::string() : copy);
      ASSERT_EQ(pw.change("", "secret", "secret"), ChangeResult::Changed);
      ASSERT_TRUE(pw.setProtection(true));
      ASSERT_TRUE(user.setValue("Software\\App", "SCTime", RegValue::fromString("30")));
      if (r.fromOldVersion) {
        ASSERT_FALSE(std::filesystem::exists(copy));
        ASSERT_TRUE(ScreenSaverPassword(reg, copy).refreshCopy());  // what a protected start does
      }
    }
    std::string text = lumadex::testing::ReadText(path);
    r.damage(path, text);
    if (std::filesystem::is_regular_file(path)) lumadex::testing::WriteText(path, text);

    // As the guard reads it: no damage rule, nothing written.
    FileRegistryStore user(path, "HKEY_CURRENT_USER");
    MemoryRegistryStore machine;
    Registry reg{user, machine};
    ScreenSaverPassword pw(reg, copy);
    EXPECT_TRUE(pw.isSet());
    EXPECT_TRUE(pw.verify("secret"));
    EXPECT_FALSE(pw.verify("wrong"));
    EXPECT_FALSE(pw.verify(""));
    // Without a copy, a damaged store still opens for no answer.
    if (user.health() == StoreHealth::Damaged) {
      EXPECT_TRUE(pw.protectionOn());
      ScreenSaverPassword noCopy(reg);
      EXPECT_FALSE(noCopy.verify(""));
      EXPECT_FALSE(noCopy.verify("wrong"));
    }
  }
}

// The copy follows every change: a new password replaces it and removing
// the password removes it, so an old password never comes back through it.
TEST(PasswordCopy, FollowsEveryChange) {
  lumadex::testing::TempDir dir;
  const std::string copy = dir.file("password.hash");
  MemoryRegistryStore user, machine;
  Registry reg{user, machine};
  ScreenSaverPassword pw(reg, copy);
  ASSERT_EQ(pw.change("", "first", "first"), ChangeResult::Changed);
  EXPECT_EQ(lumadex::testing::ReadText(copy), storedHash(user) + "\n");
  ASSERT_EQ(pw.change("first", "second", "second"), ChangeResult::Changed);
  user.state = StoreHealth::Damaged;
  EXPECT_TRUE(pw.verify("second"));
  EXPECT_FALSE(pw.verify("first"));
  user.state = StoreHealth::Intact;
  ASSERT_EQ(pw.change("second", "", ""), ChangeResult::Changed);
  EXPECT_FALSE(std::filesystem::exists(copy));
  user.state = StoreHealth::Damaged;
  EXPECT_FALSE(pw.verify("second"));
}

}  // namespace
}  // namespace lumadex::platform
