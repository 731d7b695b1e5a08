// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The two resize dialogs: the queue-wide default rules ("ToStretch") and
// the rule of the selected entries ("imgResize"). Both commit with "OK"
// only: no Cancel, no close box, Esc does nothing.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include <array>

#include "config/resize_rules.h"
#include "config/ui/dialog_services.h"

namespace lumadex::config::ui {

// Method options "None", "Proportional", "Stretch" (and "Use Default"),
// target options and the two size boxes of one group.
struct ResizeGroup {
  QRadioButton* none = nullptr;
  QRadioButton* proportional = nullptr;
  QRadioButton* stretch = nullptr;
  QRadioButton* useDefault = nullptr;  // per-image dialog only
  QRadioButton* screen = nullptr;
  QRadioButton* fixed = nullptr;
  QLineEdit* width = nullptr;
  QLineEdit* height = nullptr;

  Int16 method() const;
  Int16 target() const;
  void select(Int16 method, Int16 target);
  // Enables the targets and boxes as the method and target allow.
  void applyEnabling();
};

class OkOnlyDialog : public QDialog {
 public:
  explicit OkOnlyDialog(QWidget* parent);

 protected:
  void reject() override {}  // Esc and the window manager's close do nothing
  void closeEvent(QCloseEvent* e) override;
  // Centres the dialog on its parent window.
  void showEvent(QShowEvent* e) override;
  void finishWithOk() {
    okPressed_ = true;
    accept();
  }

 private:
  bool okPressed_ = false;
};

class DefaultResizeDialog : public OkOnlyDialog {
 public:
  // Edits the queue header held in memory; option clicks change it at once.
  DefaultResizeDialog(QWidget* parent, DialogServices services);

  ResizeGroup& small() { return small_; }
  ResizeGroup& large() { return large_; }
  QLineEdit* thresholdWidth() const { return thresholdWidth_; }
  QLineEdit* thresholdHeight() const { return thresholdHeight_; }

 private:
  void ok();
  DialogServices s_;
  ResizeGroup small_, large_;
  QLineEdit* thresholdWidth_;
  QLineEdit* thresholdHeight_;
};

class EntryResizeDialog : public OkOnlyDialog {
 public:
  // Opens with the values of `first`, the first selected entry.
  EntryResizeDialog(QWidget* parent, DialogServices services, const queue::QueueEntry& first);

  ResizeGroup& group() { return group_; }
  // The four values "OK" gave.
  const ResizeChoice& result() const { return result_; }

 private:
  DialogServices s_;
  ResizeGroup group_;
  ResizeChoice result_;
};

// Shows the default dialog modally; the header is written when it closes.
void RunDefaultResizeDialog(QWidget* parent, DialogServices services);
// Shows the per-image dialog modally and gives its four values.
ResizeChoice RunEntryResizeDialog(QWidget* parent, DialogServices services, const queue::QueueEntry& first);

}  // namespace lumadex::config::ui
