// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/sound_form.h"

#include "config/chooser_rules.h"
#include "config/ui/chooser_dialog.h"
#include "config/ui/layout_font.h"
#include "config/ui/window_frames.h"
#include "queue/record_io.h"
#include "settings/settings.h"

namespace lumadex::config::ui {

namespace {

// Names the widget and places it at fixed pixel coordinates inside its parent, returning the same
// pointer.
template <typename W>
W* At(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(x, y, width, height);
  return w;
}

}  // namespace

SoundForm::SoundForm(QWidget* parent, DialogServices services, int mode, std::vector<int> positions,
                     std::function<std::string(QWidget*)> chooseSound)
    : QDialog(parent), s_(std::move(services)), positions_(std::move(positions)), chooseSound_(std::move(chooseSound)) {
  setObjectName("SoundForm");
  UseLayoutFont(this);
  setWindowTitle("Sound Options");
  setWindowFlags(DialogFrame(false));
  setFixedSize(440, 250);
  // When no chooser is given, the default opens the chooser dialog in its sound mode with the
  // current sound path, install path and queue file path. It reads them at call time through
  // `this`.
  if (!chooseSound_) {
    chooseSound_ = [this](QWidget* owner) {
      ChooserInputs in;
      in.soundPath = s_.values.soundPath;
      in.installPath = s_.env.installPath;
      in.queueFilePath = s_.env.queueFilePath;
      ChooserDialog d(owner, s_, kSoundChooser, in);
      d.exec();
      return d.result();
    };
  }
  // Both explanations sit at the same place; the mode decides which one is visible.
  auto* ex0 = At(new QLabel(kSoundExplanationDefault, this), "Label1_0", 8, 8, 424, 80);
  auto* ex1 = At(new QLabel(kSoundExplanationSelected, this), "Label1_1", 8, 8, 424, 80);
  ex0->setWordWrap(true);
  ex1->setWordWrap(true);
  options_[0] = At(new QRadioButton("Use the default sound", this), "Option1_0", 8, 96, 200, 22);
  options_[1] = At(new QRadioButton("Don't use a sound", this), "Option1_1", 8, 124, 200, 22);
  options_[2] = At(new QRadioButton("Use  a different sound...", this), "Option1_2", 8, 152, 200, 22);
  names_[0] = At(new QLabel(this), "Label2_0", 214, 96, 218, 22);
  names_[1] = At(new QLabel(this), "Label2_1", 214, 152, 218, 22);
  choose_ = At(new QPushButton("Choose a .WAV file", this), "Command2", 8, 212, 150, 28);
  auto* okButton = At(new QPushButton("OK", this), "Command1", 352, 212, 80, 28);
  okButton->setDefault(true);
  // These are only first values; mirror() sets the checked option and the chooser button from the
  // state.
  options_[0]->setChecked(true);
  choose_->hide();

  SoundFormInputs in;
  in.mode = mode;
  in.defaultSoundFile = s_.values.defaultSoundFile;
  in.defaultSoundOff = s_.queue.header.defaultSoundOff;
  in.severalSelected = positions_.size() > 1;
  in.anySelected = !positions_.empty();
  // The entry's current sound is read only in selected mode with exactly one position, and only
  // when that position lies in 1..count and the read succeeds. Otherwise firstEntry keeps its
  // default.
  if (mode == kSelectedSoundMode && positions_.size() == 1) {
    const int p = positions_.front();
    if (p >= 1 && p <= s_.queue.header.count &&
        queue::ReadEntry(s_.queue, s_.env.queueFilePath, queue::SlotOf(s_.queue.header, p)))
      in.firstEntry = s_.queue.entry;
  }
  state_ = OpenSoundForm(in);
  ex1->setVisible(mode == kSelectedSoundMode);
  ex0->setVisible(mode != kSelectedSoundMode);
  options_[2]->setVisible(mode == kSelectedSoundMode);
  names_[1]->setVisible(mode == kSelectedSoundMode);
  mirror();
  // A click gives the option index 0..2 to the state, and mirror() then shows whatever the state
  // decided.
  for (int i = 0; i < 3; ++i)
    connect(options_[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] {
      ChooseSoundOption(state_, i);
      mirror();
    });
  connect(choose_, &QPushButton::clicked, this, &SoundForm::choose);
  connect(okButton, &QPushButton::clicked, this, &SoundForm::ok);
}

void SoundForm::mirror() {
  // The state is the only source for what is shown. Its option is used as an array index, so it
  // must be 0, 1 or 2.
  options_[static_cast<size_t>(state_.option)]->setChecked(true);
  names_[0]->setText(QString::fromStdString(state_.defaultLabel));
  names_[1]->setText(QString::fromStdString(state_.ownLabel));
  choose_->setVisible(state_.chooseVisible);
}

void SoundForm::choose() {
  const std::string chosen = chooseSound_(this);
  // No folder means nothing is taken. Otherwise the folder becomes the sound path, and in default
  // mode the file also becomes the default sound.
  const auto folder = ApplyChosenSound(state_, chosen);
  if (!folder) return;
  s_.values.soundPath = *folder;
  settings::WriteOwnSetting(s_.registry, s_.env, "SoundPath", *folder);
  if (state_.mode == kDefaultSoundMode) {
    s_.values.defaultSoundFile = chosen;
    settings::WriteOwnSetting(s_.registry, s_.env, "DefaultSoundFile", chosen);
  }
  mirror();
}

void SoundForm::ok() {
  if (state_.mode == kSelectedSoundMode) {
    // Selected mode writes to the chosen entries. The other mode only sets the queue header's
    // default-sound-off flag through EditHeader, whose callback returns true.
    WriteSelectedSounds(state_, s_.queue, s_.env.queueFilePath, positions_);
  } else {
    const Int16 off = DefaultSoundOffAfterOk(state_);
    queue::EditHeader(s_.queue, s_.env.queueFilePath, [&](queue::QueueHeader& h, queue::RecordFile&) {
      h.defaultSoundOff = off;
      return true;
    });
  }
  // This is the only way the dialog closes, since reject() is overridden to do nothing.
  accept();
}

}  // namespace lumadex::config::ui
