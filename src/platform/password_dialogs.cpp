// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/password_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/dialogs.h"

namespace lumadex::platform {
namespace {

// Each secret field masks its input, accepts at most 256 characters and is a child of `parent`, so
// the dialog deletes it.
QLineEdit* secretField(QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setEchoMode(QLineEdit::Password);
  f->setMaxLength(256);
  return f;
}

// Takes a field's text as UTF-8 and empties the field.
std::string takeSecret(QLineEdit* f) {
  // The UTF-8 bytes are copied into the returned string, the temporary byte array is overwritten
  // with zeros and the field is cleared, so the caller holds the only copy of the typed text.
  QByteArray bytes = f->text().toUtf8();
  std::string s(bytes.constData(), static_cast<size_t>(bytes.size()));
  bytes.fill('\0');
  f->clear();
  return s;
}

// Keeps the OK button and fields disabled for the delay that follows
// `failures` wrong answers.
void hold(QWidget* dialog, QPushButton* ok, int failures) {
  // When WrongAnswerDelay gives zero for this count, nothing is disabled and the user may answer
  // again at once.
  auto delay = WrongAnswerDelay(failures);
  if (delay.count() == 0) return;
  ok->setEnabled(false);
  // Disabling the dialog disables every child, fields included; the OK button is disabled on its
  // own too, and both come back together when the timer fires.
  dialog->setEnabled(false);
  // The dialog is the timer's context object, so the lambda never runs if the dialog is destroyed
  // first.
  QTimer::singleShot(static_cast<int>(delay.count()), dialog, [dialog, ok] {
    dialog->setEnabled(true);
    ok->setEnabled(true);
  });
}

}  // namespace

PasswordChangeDialog::PasswordChangeDialog(const ScreenSaverPassword& password, Dialogs& boxes, QWidget* parent)
    : QDialog(parent), password_(password), boxes_(boxes) {
  setWindowTitle("Change Password");
  auto* form = new QFormLayout;
  // The old-password row exists only when a password is already set; otherwise old_ stays null and
  // commit passes an empty old password.
  if (password_.isSet()) {
    old_ = secretField(this);
    form->addRow("&Old password:", old_);
  }
  new_ = secretField(this);
  confirm_ = secretField(this);
  form->addRow("&New password:", new_);
  form->addRow("&Retype new password:", confirm_);
  // The box starts from the stored protection state; commit compares its state at OK time to
  // decide whether protection is being switched off.
  protect_ = new QCheckBox("&Password protected", this);
  protect_->setChecked(password_.protectionOn());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  // OK does not accept directly: commit calls accept only on success, so the dialog stays open
  // after any failure.
  connect(buttons, &QDialogButtonBox::accepted, this, &PasswordChangeDialog::commit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Change the password that ends a protected screen saver.", this));
  layout->addLayout(form);
  layout->addWidget(protect_);
  layout->addWidget(buttons);
}

void PasswordChangeDialog::commit() {
  // All three fields are emptied here, before any check, so after every outcome the user types
  // again into blank fields.
  std::string oldPw = old_ ? takeSecret(old_) : std::string();
  std::string newPw = takeSecret(new_);
  std::string confirm = takeSecret(confirm_);
  // With nothing typed and protection not being switched off, the result stays Changed without any
  // check, as when protection is switched on.
  ChangeResult result = ChangeResult::Changed;
  // Text in either new field means a password change. Example: a password is set, protection is
  // on, the box is cleared and both new fields are empty: the verify branch runs, so the old
  // password must be right.
  bool passwordTouched = !newPw.empty() || !confirm.empty();
  if (passwordTouched) {
    result = password_.change(oldPw, newPw, confirm);
  } else if (password_.isSet() && password_.protectionOn() && !protect_->isChecked()) {
    // Switching protection off needs the password, so that a passer-by
    // cannot switch it off for the owner.
    result = password_.verify(oldPw) ? ChangeResult::Changed : ChangeResult::WrongOld;
  }
  // The copies are handed to WipeSecret as soon as the answer is known, before any box is shown.
  WipeSecret(oldPw);
  WipeSecret(newPw);
  WipeSecret(confirm);

  switch (result) {
    case ChangeResult::Changed:
      // A protection that any answer opens is no protection.
      if (protect_->isChecked() && !password_.isSet()) {
        boxes_.message(kProtectionNeedsPasswordText);
        return;
      }
      // setProtection runs on every success, even when the box was not changed.
      if (!password_.setProtection(protect_->isChecked())) {
        boxes_.message(kStoreFailedText);
        return;
      }
      failures_ = 0;
      // The confirmation box appears only after a password change, not after a protection switch
      // alone.
      if (passwordTouched) boxes_.message(kPasswordChangedText);
      accept();
      return;
    case ChangeResult::WrongOld:
      // Only a wrong old password counts as a failure and lengthens the hold; mismatch, store and
      // hash errors leave failures_ unchanged.
      ++failures_;
      boxes_.message(kWrongOldPasswordText);
      holdInput(failures_);
      return;
    case ChangeResult::Mismatch: boxes_.message(kMismatchText); return;
    case ChangeResult::StoreFailed: boxes_.message(kStoreFailedText); return;
    case ChangeResult::HashFailed: boxes_.message(kHashFailedText); return;
  }
}

void PasswordChangeDialog::holdInput(int failures) { hold(this, ok_, failures); }

PasswordVerifyDialog::PasswordVerifyDialog(const ScreenSaverPassword& password, Dialogs& boxes, QWidget* parent)
    : QDialog(parent), password_(password), boxes_(boxes) {
  setWindowTitle("Lumadex32 Screen Saver");
  field_ = secretField(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &PasswordVerifyDialog::commit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("This screen saver is password protected.  Type your password:", this));
  layout->addWidget(field_);
  layout->addWidget(buttons);
}

void PasswordVerifyDialog::commit() {
  std::string pw = takeSecret(field_);
  // The typed text is wiped as soon as verify has answered, before the result is acted on.
  bool ok = password_.verify(pw);
  WipeSecret(pw);
  if (ok) {
    failures_ = 0;
    accept();
    return;
  }
  // Each wrong answer raises the count passed to hold; a right answer resets it to zero.
  ++failures_;
  boxes_.message(kWrongPasswordText);
  hold(this, ok_, failures_);
}

void SetTransientOwner(QWidget* dialog, unsigned long ownerWindow) {
  // Zero means no owner window was given, and the dialog is left as it is.
  if (ownerWindow == 0) return;
  dialog->winId();  // creates the native window
  QWindow* owner = QWindow::fromWinId(static_cast<WId>(ownerWindow));
  // The transient hint is set only when both the wrapped owner and the dialog's own window handle
  // exist; otherwise the dialog stays a plain top-level window.
  if (owner && dialog->windowHandle()) dialog->windowHandle()->setTransientParent(owner);
}

}  // namespace lumadex::platform
