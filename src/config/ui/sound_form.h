// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The sound options dialog ("SoundForm") over config/sound_options.h: the
// queue's default sound (mode 1) or the sound of the selected entries
// (mode 2), with the program's chooser in its sound mode.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <functional>
#include <vector>

#include "config/sound_options.h"
#include "config/ui/dialog_services.h"

namespace lumadex::config::ui {

class SoundForm : public QDialog {
 public:
  // `chooseSound` opens the chooser in its sound mode and gives its answer.
  SoundForm(QWidget* parent, DialogServices services, int mode, std::vector<int> positions,
            std::function<std::string(QWidget*)> chooseSound = {});
  const SoundFormState& state() const { return state_; }
  bool closesAtOnce() const { return state_.closeAtOnce; }
  QRadioButton* option(int i) const { return options_[static_cast<size_t>(i)]; }
  QPushButton* chooseButton() const { return choose_; }
  QLabel* nameLabel(int i) const { return names_[static_cast<size_t>(i)]; }
  void choose();
  void ok();

 protected:
  void reject() override {}  // only OK closes it

 private:
  void mirror();
  DialogServices s_;
  std::vector<int> positions_;
  std::function<std::string(QWidget*)> chooseSound_;
  SoundFormState state_;
  std::array<QRadioButton*, 3> options_{};
  std::array<QLabel*, 2> names_{};
  QPushButton* choose_;
};

}  // namespace lumadex::config::ui
