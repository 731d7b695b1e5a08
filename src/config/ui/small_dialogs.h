// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The small windows of the configuration program: the delete dialog
// ("DeleteForm"), the gamma dialog ("GammaCorr"), the default origin dialog,
// the temporary-folder dialog, the topmost message window and the about
// window. Their rules live in config/small_dialog_rules.h.
#pragma once

#include <QDialog>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <functional>

#include "config/follow_folders_rules.h"
#include "config/small_dialog_rules.h"
#include "config/ui/dialog_services.h"

namespace lumadex::config::ui {

class DeleteForm : public QDialog {
 public:
  DeleteForm(QWidget* parent, bool severalSelected);
  queue::DeleteChoice choice() const { return choice_; }

 private:
  QRadioButton* queueOnly_;
  queue::DeleteChoice choice_ = queue::DeleteChoice::Cancel;
};

class GammaCorr : public QDialog {
 public:
  GammaCorr(QWidget* parent, DialogServices services);
  QSlider* slider() const { return slider_; }
  QLineEdit* text() const { return text_; }
  // The corrected copy shown, and the picture as loaded.
  const QImage& shown() const { return shown_; }
  const imaging::Image& loaded() const { return loaded_; }
  void accept() override;

 private:
  void sliderChanged(int value);
  void showCorrected(float gamma);
  DialogServices s_;
  QSlider* slider_;
  QLineEdit* text_;
  QLabel* picture_;
  imaging::Image loaded_;
  QImage shown_;
  bool loading_ = false;
};

class OriginDialog : public QDialog {
 public:
  OriginDialog(QWidget* parent, DialogServices services);
  QLineEdit* left() const { return left_; }
  QLineEdit* top() const { return top_; }
  void accept() override;

 private:
  DialogServices s_;
  QLineEdit* left_;
  QLineEdit* top_;
};

class TempFolderDialog : public QDialog {
 public:
  // `chooseFolder` is the desktop's folder browser (empty on cancel).
  TempFolderDialog(QWidget* parent, DialogServices services, std::function<std::string(QWidget*)> chooseFolder);
  const std::string& working() const { return working_; }
  QLabel* textLabel() const { return text_; }
  void change();
  void accept() override;

 private:
  DialogServices s_;
  std::function<std::string(QWidget*)> choose_;
  std::string working_;
  QLabel* text_;
  QPushButton* ok_;
};

// The desktop's folder browser titled for the temporary folder.
std::string ChooseTempFolder(QWidget* owner);
inline constexpr const char* kTempFolderBrowserTitle = "Choose a folder to keep Ostrel32.BMP in";

// "Follow Folders": the folders the current queue follows, sub-folders or
// not, "Sync now" and the option to sync at the saver's start. Its rules
// live in config/follow_folders_rules.h.
class FollowFoldersDialog : public QDialog {
 public:
  // `chooseFolder` is the desktop's folder browser (empty on cancel).
  FollowFoldersDialog(QWidget* parent, DialogServices services, std::function<std::string(QWidget*)> chooseFolder);
  FollowFoldersRules& rules() { return rules_; }
  QListWidget* folderList() const { return list_; }
  QLabel* status() const { return status_; }
  void addFolder();
  void removeFolder();
  void syncNow();

 private:
  void showFolders();
  FollowFoldersRules rules_;
  std::function<std::string(QWidget*)> choose_;
  QListWidget* list_;
  QCheckBox* recursive_;
  QCheckBox* atStart_;
  QPushButton* remove_;
  QPushButton* sync_;
  QLabel* status_;
};

// The desktop's folder browser titled for a folder to follow.
std::string ChooseFollowedFolder(QWidget* owner);

class MessageWindow : public QDialog {
 public:
  explicit MessageWindow(QWidget* parent);
  // The text, and the window laid out: with OK and centred on `over` while
  // an image is positioned, without OK and centred on the screen otherwise.
  void showText(const std::string& text, QWidget* over = nullptr);
  QLabel* label() const { return label_; }
  QPushButton* okButton() const { return ok_; }

 private:
  QLabel* label_;
  QPushButton* ok_;
};

class AboutWindow : public QDialog {
 public:
  explicit AboutWindow(QWidget* parent);
};

}  // namespace lumadex::config::ui
