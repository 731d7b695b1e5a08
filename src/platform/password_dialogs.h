// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The password provider's two windows: the change dialog that "/A" opens and
// the verification dialog that a protected saver shows.
#pragma once

#include <QDialog>

#include "platform/password.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumadex::platform {

class Dialogs;

class PasswordChangeDialog : public QDialog {
  Q_OBJECT
 public:
  PasswordChangeDialog(const ScreenSaverPassword& password, Dialogs& boxes, QWidget* parent = nullptr);

  // The dialog's fields, for tests that drive it.
  QLineEdit* oldField() const { return old_; }
  QLineEdit* newField() const { return new_; }
  QLineEdit* confirmField() const { return confirm_; }
  QCheckBox* protectionBox() const { return protect_; }
  QPushButton* okButton() const { return ok_; }

  // Runs the change with what the fields hold; accepts the dialog when done.
  void commit();

 private:
  void holdInput(int failures);

  const ScreenSaverPassword& password_;
  Dialogs& boxes_;
  QLineEdit* old_ = nullptr;
  QLineEdit* new_ = nullptr;
  QLineEdit* confirm_ = nullptr;
  QCheckBox* protect_ = nullptr;
  QPushButton* ok_ = nullptr;
  int failures_ = 0;
};

class PasswordVerifyDialog : public QDialog {
  Q_OBJECT
 public:
  PasswordVerifyDialog(const ScreenSaverPassword& password, Dialogs& boxes, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  QPushButton* okButton() const { return ok_; }
  void commit();
  int failures() const { return failures_; }

 private:
  const ScreenSaverPassword& password_;
  Dialogs& boxes_;
  QLineEdit* field_ = nullptr;
  QPushButton* ok_ = nullptr;
  int failures_ = 0;
};

// Makes a dialog a transient of another client's X window (the "/A" owner).
void SetTransientOwner(QWidget* dialog, unsigned long ownerWindow);

// Texts of the change dialog.
inline constexpr const char* kPasswordChangedText = "Your password has been changed.";
inline constexpr const char* kWrongOldPasswordText = "The old password you typed is not correct.";
inline constexpr const char* kMismatchText =
    "The new password and its confirmation do not match.  Please type them again.";
inline constexpr const char* kStoreFailedText =
    "The password could not be saved: the settings store could not be read or written.";
inline constexpr const char* kHashFailedText = "The password could not be saved: the system is too low on memory.";
inline constexpr const char* kProtectionNeedsPasswordText =
    "Password protection needs a password.  Type a new password, or clear \"Password protected\".";
inline constexpr const char* kWrongPasswordText = "The password you typed is not correct.";

}  // namespace lumadex::platform
