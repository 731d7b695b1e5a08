// SPDX-License-Identifier: GPL-3.0-or-later
// The password dialogs, driven through their fields on Qt's offscreen platform.
#include "platform/password_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dialogs.h"
#include "platform/file_store.h"
#include "support/temp_dir.h"

namespace lumadex::platform {
namespace {

using lumadex::testing::ReadText;
using lumadex::testing::TempDir;

// A single QApplication is shared by every test in the process. argc and argv are static because
// Qt keeps references to them for the application's lifetime.
QApplication& app() {
  static int argc = 1;
  static char name[] = "platform_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication a(argc, argv);
  return a;
}

// Counts occurrences of needle in every regular file under dir, at any depth. Searching again from
// p + 1 also counts overlapping matches.
int countInFolder(const std::string& dir, const std::string& needle) {
  int found = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string bytes = ReadText(e.path().string());
    for (size_t p = bytes.find(needle); p != std::string::npos; p = bytes.find(needle, p + 1)) ++found;
  }
  return found;
}

TEST(PasswordDialogs, CanaryPasswordNeverLeavesTheProcessInTheClear) {
  app();
  TempDir dir;
  // The user store is a real file inside the temporary folder, so the folder scan below covers
  // whatever the dialogs wrote to it.
  FileRegistryStore user(dir.file("config/lumadex32/user.reg"), "HKEY_CURRENT_USER");
  MemoryRegistryStore machine;
  Registry reg{user, machine};
  ScreenSaverPassword pw(reg);
  ScriptedDialogs boxes;
  // A string distinctive enough that any copy of it found in files, output or message boxes can
  // only come from the password.
  const std::string canary = "Canary-7f3e91-Pass";

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  {
    PasswordChangeDialog d(pw, boxes);
    // No password is set yet, so the dialog has no old-password field.
    EXPECT_EQ(d.oldField(), nullptr);  // nothing to ask for yet
    d.newField()->setText(QString::fromStdString(canary));
    d.confirmField()->setText(QString::fromStdString(canary));
    d.protectionBox()->setChecked(true);
    d.commit();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The dialog empties the password field after committing.
    EXPECT_TRUE(d.newField()->text().isEmpty());
  }
  {
    // A second change asks for the old password first; a wrong one is refused.
    PasswordChangeDialog d(pw, boxes);
    // Now that a password is set, a change needs the old password.
    ASSERT_NE(d.oldField(), nullptr);
    d.oldField()->setText("not it");
    d.newField()->setText("other");
    d.confirmField()->setText("other");
    d.commit();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.okButton()->isEnabled());  // held back after a wrong answer
  }
  {
    // The wrong answer raises failures to 1; the right one then accepts.
    PasswordVerifyDialog v(pw, boxes);
    v.field()->setText("wrong");
    v.commit();
    EXPECT_EQ(v.failures(), 1);
    v.field()->setText(QString::fromStdString(canary));
    v.commit();
    EXPECT_EQ(v.result(), QDialog::Accepted);
  }
  // Output is collected only after every dialog scope has closed, so anything printed while the
  // dialogs are destroyed is also searched.
  std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(pw.protectionOn());
  EXPECT_TRUE(pw.verify(canary));
  EXPECT_EQ(countInFolder(dir.path(), canary), 0);
  EXPECT_EQ(out.find(canary), std::string::npos);
  for (const auto& s : boxes.shown) EXPECT_EQ(s.text.find(canary), std::string::npos);
  std::string store = ReadText(dir.file("config/lumadex32/user.reg"));
  // The store holds an argon2id hash in place of the password.
  EXPECT_NE(store.find("\"ScreenSavePasswordHash\"=\"$argon2id$"), std::string::npos) << store;
  EXPECT_NE(store.find("\"ScreenSaveUsePassword\"=dword:00000001"), std::string::npos) << store;
  // One message per dialog, in the order shown: the change succeeded, the old password was wrong,
  // the verify answer was wrong.
  std::vector<std::string> expected = {kPasswordChangedText, kWrongOldPasswordText, kWrongPasswordText};
  EXPECT_EQ(boxes.messages(), expected);
}

TEST(PasswordDialogs, SwitchingProtectionOffNeedsThePassword) {
  app();
  MemoryRegistryStore user, machine;
  Registry reg{user, machine};
  ScreenSaverPassword pw(reg);
  ScriptedDialogs boxes;
  ASSERT_EQ(pw.change("", "secret", "secret"), ChangeResult::Changed);
  ASSERT_TRUE(pw.setProtection(true));
  {
    // The old-password field is left empty, so unchecking the box must not switch protection off.
    PasswordChangeDialog d(pw, boxes);
    d.protectionBox()->setChecked(false);
    d.commit();
    EXPECT_TRUE(pw.protectionOn());
  }
  {
    PasswordChangeDialog d(pw, boxes);
    d.oldField()->setText("secret");
    d.protectionBox()->setChecked(false);
    d.commit();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(pw.protectionOn());
    // Turning protection off leaves the stored hash in place.
    EXPECT_TRUE(pw.verify("secret"));  // the password itself stays
  }
}

// Ticking the box with no password set and none typed is refused, with its own message.
TEST(PasswordDialogs, ProtectionIsNotSwitchedOnWithoutAPassword) {
  app();
  MemoryRegistryStore user, machine;
  Registry reg{user, machine};
  ScreenSaverPassword pw(reg);
  ScriptedDialogs boxes;
  {
    PasswordChangeDialog d(pw, boxes);
    d.protectionBox()->setChecked(true);
    d.commit();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_FALSE(pw.protectionOn());
    EXPECT_EQ(boxes.messages(), std::vector<std::string>{kProtectionNeedsPasswordText});
  }
  {
    // Removing the password while protection stays checked is refused too.
    ASSERT_EQ(pw.change("", "secret", "secret"), ChangeResult::Changed);
    ASSERT_TRUE(pw.setProtection(true));
    PasswordChangeDialog d(pw, boxes);
    d.oldField()->setText("secret");
    d.newField()->setText("");
    d.confirmField()->setText("");
    d.protectionBox()->setChecked(true);
    d.commit();
    EXPECT_TRUE(pw.protectionOn());
  }
  {
    // With a new password typed, it is switched on.
    ScreenSaverPassword fresh(reg);
    ASSERT_EQ(fresh.change("secret", "", ""), ChangeResult::Changed);
    ASSERT_TRUE(fresh.setProtection(false));
    PasswordChangeDialog d(fresh, boxes);
    d.newField()->setText("new one");
    d.confirmField()->setText("new one");
    d.protectionBox()->setChecked(true);
    d.commit();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(fresh.protectionOn());
  }
}

}  // namespace
}  // namespace lumadex::platform
