// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/resize_dialogs.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "config/help_contexts.h"
#include "config/ui/layout_font.h"
#include "config/ui/window_frames.h"
#include "queue/header_repair.h"
#include "platform/help_viewer.h"

namespace lumadex::config::ui {

namespace {

// Sets a widget's object name and absolute geometry, then hands back the same pointer, so a
// control can be built, named and placed in one expression. Every control in these dialogs goes
// through here, so each one has an object name.
template <typename W>
W* At(W* w, const QString& name, int x, int y, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(x, y, width, height);
  return w;
}

// Size boxes are always 48 x 21, wide enough for the numbers the dialogs show. Each one is passed
// to SelectTextOnFocus before it is returned.
QLineEdit* SizeBox(QWidget* parent, const QString& name, int x, int y) {
  auto* box = At(new QLineEdit(parent), name, x, y, 48, 21);
  SelectTextOnFocus(box);
  return box;
}

// Captions are 16 pixels high. An empty alignment is the default, and it leaves the label's own
// alignment alone, so only callers that pass one change it.
QLabel* Caption(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, Qt::Alignment a = {}) {
  auto* l = At(new QLabel(text, parent), name, x, y, w, 16);
  if (a) l->setAlignment(a);
  return l;
}

// Does nothing when the services carry no help object.
void ShowHelp(const DialogServices& s) {
  if (s.help) s.help->viewer().showContext(kResizeHelp);
}

// A group's method options in a column (top to bottom) and its target
// options with their boxes in another; `prefix` names them.
void BuildGroup(QWidget* parent, ResizeGroup& g, const QString& prefix, int methodX, int targetX, int top,
                bool withUseDefault, const char* fixedCaption) {
  // Two groups keep the method options exclusive among themselves and the target options exclusive
  // among themselves, so one method and one target can be checked at once. Both groups are
  // children of `parent` and go with it.
  auto* methods = new QButtonGroup(parent);
  auto* targets = new QButtonGroup(parent);
  // The method options stack 22 pixels apart from `top`. For example, top 130 puts None at 130,
  // Proportional at 152 and Stretch at 174, and Use Default, when built, at 196.
  g.none = At(new QRadioButton("None", parent), prefix + "None", methodX, top, 110, 20);
  g.proportional = At(new QRadioButton("Proportional", parent), prefix + "Proportional", methodX, top + 22, 110, 20);
  g.stretch = At(new QRadioButton("Stretch", parent), prefix + "Stretch", methodX, top + 44, 110, 20);
  methods->addButton(g.none);
  methods->addButton(g.proportional);
  methods->addButton(g.stretch);
  // Without `withUseDefault`, `g.useDefault` stays null; method() and select() both allow for
  // that.
  if (withUseDefault) {
    g.useDefault = At(new QRadioButton("Use Default", parent), prefix + "UseDefault", methodX, top + 66, 110, 20);
    methods->addButton(g.useDefault);
  }
  // The targets use the same 22-pixel step at `targetX`. The boxes sit 46 below `top`, with the
  // "x" between them. With targetX 10, the width box spans 14–62, the "x" starts at 64 and the
  // height box spans 74–122.
  g.screen = At(new QRadioButton("Screen Size", parent), prefix + "ScreenSize", targetX, top, 110, 20);
  g.fixed = At(new QRadioButton(fixedCaption, parent), prefix + "FixedSize", targetX, top + 22, 110, 20);
  targets->addButton(g.screen);
  targets->addButton(g.fixed);
  g.width = SizeBox(parent, prefix + "Width", targetX + 4, top + 46);
  // These names are generic; DefaultResizeDialog replaces them so its two groups can be told
  // apart.
  g.width->setAccessibleName("Fixed width");
  Caption(parent, prefix + "X", "x", targetX + 54, top + 48, 8);
  g.height = SizeBox(parent, prefix + "Height", targetX + 64, top + 46);
  g.height->setAccessibleName("Fixed height");
  Caption(parent, prefix + "SizeCaption", "Width x Height", targetX + 4, top + 69, 108);
}

}  // namespace

// Checks Proportional, then Stretch, then Use Default. When None is checked, or no method option
// is, the result is kNoResize.
Int16 ResizeGroup::method() const {
  if (proportional->isChecked()) return kProportional;
  if (stretch->isChecked()) return kStretch;
  if (useDefault && useDefault->isChecked()) return kUseDefault;
  return kNoResize;
}

// Any state but Fixed checked counts as the screen target, including when neither target option is
// checked.
Int16 ResizeGroup::target() const { return fixed->isChecked() ? kFixedSize : kScreenSize; }

void ResizeGroup::select(Int16 m, Int16 t) {
  // The method code is the array index: 0 checks Proportional, 1 Stretch, 2 None, 3 Use Default. A
  // code outside 0–3, or 3 in a group without Use Default, leaves the method options as they are.
  // In the default dialog, method 3 therefore checks nothing.
  QRadioButton* byMethod[] = {proportional, stretch, none, useDefault};
  if (m >= 0 && m <= 3 && byMethod[m]) byMethod[m]->setChecked(true);
  (t == kFixedSize ? fixed : screen)->setChecked(true);
}

// EnablingFor works from the live checked state. This call must therefore follow select() and each
// click, or the boxes would show the enabling of the previous choice.
void ResizeGroup::applyEnabling() {
  const ResizeEnabling e = EnablingFor(method(), target());
  screen->setEnabled(e.targets);
  fixed->setEnabled(e.targets);
  width->setEnabled(e.sizes);
  height->setEnabled(e.sizes);
}

// Modal, so the rest of the window waits until OK is pressed.
OkOnlyDialog::OkOnlyDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(DialogFrame(false));
  setModal(true);
  UseLayoutFont(this);
}

// Any close request is refused until finishWithOk() has set the flag; after that the close goes
// ahead.
void OkOnlyDialog::closeEvent(QCloseEvent* e) {
  if (!okPressed_) e->ignore();
}

// Moves the dialog so its centre meets the centre of the parent's frame. For example, with a
// parent centre of (500, 400), a 560 x 250 dialog (rect centre (279, 124)) moves to (221, 276).
// Without a parent, it stays where Qt put it.
void OkOnlyDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QWidget* p = parentWidget()) move(p->frameGeometry().center() - rect().center());
}

DefaultResizeDialog::DefaultResizeDialog(QWidget* parent, DialogServices services)
    : OkOnlyDialog(parent), s_(std::move(services)) {
  setObjectName("ToStretch");
  setWindowTitle("Choose a Default Resizing Method");
  setFixedSize(560, 250);
  auto* note = At(new QLabel(this), "Label1", 10, 10, 450, 64);
  note->setFrameShape(QFrame::Box);
  note->setWordWrap(true);
  note->setText(
      "These options will be the default resize method assigned to each image added to the Queue.  Changing "
      "them will change the method for any image that has not had a different method chosen separately.  The "
      "'Smaller Than' options will take effect if either  the image width or height are smaller than the "
      "Threshhold.");
  Caption(this, "SmallCaption", "Resize Images Smaller Than", 10, 84, 170);
  Caption(this, "LargeCaption", "Resize Images Larger Than", 290, 84, 170, Qt::AlignRight);
  // The groups mirror each other: methods towards the middle, targets and
  // their boxes towards the outer edges.
  BuildGroup(this, small_, "small", 130, 10, 130, false, "Fixed Size:");
  // The large group mirrors the small one: its methods at x 240 and its targets at x 345.
  BuildGroup(this, large_, "large", 240, 345, 130, false, "Fixed Size:");
  small_.width->setAccessibleName("Fixed width for smaller images");
  small_.height->setAccessibleName("Fixed height for smaller images");
  large_.width->setAccessibleName("Fixed width for larger images");
  large_.height->setAccessibleName("Fixed height for larger images");
  Caption(this, "ThresholdCaption", "Threshhold", 160, 106, 120, Qt::AlignRight);
  // The threshold boxes sit between the two groups, under their caption.
  thresholdWidth_ = SizeBox(this, "thresholdWidth", 185, 200);
  thresholdHeight_ = SizeBox(this, "thresholdHeight", 245, 200);
  thresholdWidth_->setAccessibleName("Threshold width");
  thresholdHeight_->setAccessibleName("Threshold height");
  Caption(this, "ThresholdSizeCaption", "Width x Height", 185, 223, 110);
  // As the default button, OK is pressed by Enter.
  auto* ok = At(new QPushButton("OK", this), "Command1", 475, 10, 75, 26);
  ok->setDefault(true);
  auto* help = At(new QPushButton("Help", this), "Command2", 475, 44, 75, 26);

  // The boxes and options never show a value outside their limits: a rule
  // the file holds out of range is shown (and stored on OK) as the repair
  // of an open would make it.
  queue::QueueHeader& shown = s_.queue.header;
  // Repairs the in-memory queue header itself, through a reference, before any value is shown. The
  // repaired rule therefore stays in memory even if only options are clicked.
  queue::RepairResizeFields(shown, s_.env.screenWidthPx, s_.env.screenHeightPx);
  const queue::QueueHeader& h = shown;
  small_.width->setText(QString::fromStdString(plainNumber(h.smallWidth)));
  small_.height->setText(QString::fromStdString(plainNumber(h.smallHeight)));
  thresholdWidth_->setText(QString::fromStdString(plainNumber(h.thresholdWidth)));
  thresholdHeight_->setText(QString::fromStdString(plainNumber(h.thresholdHeight)));
  large_.width->setText(QString::fromStdString(plainNumber(h.largeWidth)));
  large_.height->setText(QString::fromStdString(plainNumber(h.largeHeight)));
  // The selection must come before applyEnabling, which reads the checked state.
  small_.select(h.smallMethod, h.smallTarget);
  large_.select(h.largeMethod, h.largeTarget);
  small_.applyEnabling();
  large_.applyEnabling();

  // A click stores the option in the header at once.
  auto wire = [this](ResizeGroup& g, Int16 queue::QueueHeader::*method, Int16 queue::QueueHeader::*target) {
    for (QRadioButton* b : {g.none, g.proportional, g.stretch, g.screen, g.fixed})
      connect(b, &QRadioButton::clicked, this, [this, &g, method, target] {
        // Both fields are rewritten from the current state on every click, whichever option
        // changed.
        s_.queue.header.*method = g.method();
        s_.queue.header.*target = g.target();
        g.applyEnabling();
      });
  };
  wire(small_, &queue::QueueHeader::smallMethod, &queue::QueueHeader::smallTarget);
  wire(large_, &queue::QueueHeader::largeMethod, &queue::QueueHeader::largeTarget);
  connect(ok, &QPushButton::clicked, this, [this] { this->ok(); });
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(s_); });
}

void DefaultResizeDialog::ok() {
  queue::QueueHeader& h = s_.queue.header;
  // Unlike the options, the six size texts reach the header only here, on OK. Text typed in the
  // boxes is never stored while the dialog is open.
  const DefaultSizeTexts texts{small_.width->text().toStdString(),    small_.height->text().toStdString(),
                               thresholdWidth_->text().toStdString(), thresholdHeight_->text().toStdString(),
                               large_.width->text().toStdString(),    large_.height->text().toStdString()};
  ApplySizeTexts(h, texts, s_.env.screenWidthPx, s_.env.screenHeightPx);
  // The header, with its texts applied, is copied, and that copy is what WriteResizeRules is
  // given.
  const queue::QueueHeader edited = h;
  WriteResizeRules(s_.queue, s_.env.queueFilePath, edited);
  // The dialog closes only after the write.
  finishWithOk();
}

EntryResizeDialog::EntryResizeDialog(QWidget* parent, DialogServices services, const queue::QueueEntry& first)
    : OkOnlyDialog(parent), s_(std::move(services)) {
  setObjectName("imgResize");
  setWindowTitle("Resize Selected Images");
  setFixedSize(400, 250);
  auto* note = At(new QLabel(this), "Label1", 10, 10, 290, 80);
  note->setFrameShape(QFrame::Box);
  note->setWordWrap(true);
  note->setText(
      "This option will override the global resize option set using the 'Default Resize' menu item, for the "
      "images selected in the queue.  You may choose more than one image before performing this function, if "
      "you wish.  The selection will take effect the next time the image is used in the screen saver");
  auto* frame = At(new QGroupBox("Resizing", this), "Frame1", 10, 100, 120, 120);
  Caption(this, "ResizeToCaption", "Resize to:", 150, 106, 100);
  // The group is built with its methods at x 0 and top 126; the loop below moves them into the
  // frame.
  BuildGroup(this, group_, "", 0, 150, 126, true, "Fixed Size");
  // The method options sit inside the "Resizing" frame.
  for (QRadioButton* b : {group_.none, group_.proportional, group_.stretch, group_.useDefault}) {
    b->setParent(frame);
    b->move(8, b->y() - 126 + 20);
    // A widget that changes parent becomes hidden, so it must be shown again.
    b->show();
  }
  auto* ok = At(new QPushButton("OK", this), "Command1", 315, 10, 75, 26);
  ok->setDefault(true);
  auto* help = At(new QPushButton("Help", this), "Command2", 315, 44, 75, 26);

  // The dialog opens on the first selected entry's rule, whatever the other selected entries hold.
  group_.select(first.resizeMethod, first.resizeTarget);
  group_.width->setText(QString::fromStdString(plainNumber(first.fixedWidth)));
  group_.height->setText(QString::fromStdString(plainNumber(first.fixedHeight)));
  group_.applyEnabling();
  // Here clicks only refresh the enabling; nothing is stored until OK, unlike the default dialog.
  for (QRadioButton* b : {group_.none, group_.proportional, group_.stretch, group_.useDefault, group_.screen, group_.fixed})
    connect(b, &QRadioButton::clicked, this, [this] { group_.applyEnabling(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    // result_ is filled only in this handler. With reject() empty and closes refused before OK,
    // this is the way the dialog ends.
    result_ = PerImageResult(group_.method(), group_.target(), group_.width->text().toStdString(),
                             group_.height->text().toStdString(), s_.env.screenWidthPx, s_.env.screenHeightPx);
    finishWithOk();
  });
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(s_); });
}

void RunDefaultResizeDialog(QWidget* parent, DialogServices services) {
  // Runs on the stack; exec() blocks until OK, and ok() has written the header by then.
  DefaultResizeDialog d(parent, std::move(services));
  d.exec();
}

ResizeChoice RunEntryResizeDialog(QWidget* parent, DialogServices services, const queue::QueueEntry& first) {
  EntryResizeDialog d(parent, std::move(services), first);
  d.exec();
  // The dialog's choice is returned after exec() ends.
  return d.result();
}

}  // namespace lumadex::config::ui
