// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The controls of the "Entry", "Exit" and "Effects" pages. They show what
// LoadSettingsControls gives and hand every click and edit to the settings
// handlers, which store it.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QSlider>

#include <array>

#include "config/settings_pages.h"

namespace lumadex::config::ui {

class EntryPage : public QFrame {
  Q_OBJECT
 public:
  EntryPage(QWidget* parent, SettingsHandlers& handlers);
  void apply(const PageControls& c);

 private:
  QButtonGroup timer_, background_, enterImage_;
  QLineEdit* seconds_;
  QCheckBox* stopChanging_;
  QLineEdit* minutes_;
};

class ExitPage : public QFrame {
  Q_OBJECT
 public:
  ExitPage(QWidget* parent, SettingsHandlers& handlers);
  void apply(const PageControls& c);

 private:
  QSlider* slider_;
  QCheckBox* wallpaper_;
  QCheckBox* slideshowKeys_;
};

class EffectsPage : public QFrame {
  Q_OBJECT
 public:
  EffectsPage(QWidget* parent, SettingsHandlers& handlers);
  void apply(const PageControls& c);

 private:
  std::array<bool, kEffectBoxes + 1> checked() const;
  std::array<QCheckBox*, kEffectBoxes + 1> effects_{};
  QCheckBox* commonPalette_;
  QCheckBox* animate_;
  QCheckBox* everyMonitor_;
};

// Makes a page frame: captionless, at the page place, hidden.
void SetUpPageFrame(QFrame* page, const char* name);

}  // namespace lumadex::config::ui
