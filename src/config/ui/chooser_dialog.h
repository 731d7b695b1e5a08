// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The program's own file chooser ("dialog"): places, folders and files of
// one type, a name box, and for pictures a preview with its size and
// colours. It answers with one text, empty after Cancel. The file system
// is read through Qt's file system models.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>

#include <optional>

#include "config/chooser_rules.h"
#include "config/places.h"
#include "config/ui/dialog_services.h"
#include "imaging/picbuf.h"
#include "queue/chooser.h"

namespace lumadex::config::ui {

// What the program keeps between two uses of "Add Image".
struct ChooserMemory {
  int firstVisibleRow = 0;
};

// The files of the shown folder that match the type's patterns, letters
// compared without regard to case.
class TypeFilter : public QSortFilterProxyModel {
 public:
  explicit TypeFilter(QFileSystemModel* files, QObject* parent);
  void setFolder(const QString& folder);
  void setPattern(const std::string& pattern);

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  QFileSystemModel* files_;
  QString folder_;
  std::string pattern_;
};

class ChooserDialog : public QDialog {
  Q_OBJECT
 public:
  ChooserDialog(QWidget* parent, DialogServices services, Int16 mode, const ChooserInputs& inputs,
                ChooserMemory* memory = nullptr);

  // The text "OK" gave; empty after Cancel.
  const std::string& result() const { return result_; }
  // The tiling choice when the chooser closed ("Add Image").
  bool tiled() const;
  const ChooserSetup& setup() const { return setup_; }
  QString folder() const { return folder_; }
  // Moves the folder list (and the file list and the place) to a folder.
  void openFolder(const QString& folder);
  // The places offered, read again from the mount table (also on a timer,
  // so media that come and go show up while the chooser is open).
  void refreshPlaces();
  // The Preview button's action.
  void previewChosenFile();
  const imaging::Picbuf& previewBuffer() const { return working_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void build();
  void ok();
  void placeChosen(int index);
  void typeChosen(int index);
  void fileSelectionChanged();
  int selectedFileCount() const;
  void fileClicked(const QModelIndex& index);
  void fileActivated(const QModelIndex& index);
  void clearPreview();
  void autoPreviewToggled(bool on);
  std::string currentPattern() const;
  QString currentFileName() const;
  void restoreFirstVisibleRow();
  // The folder list's current row on the current folder, open and in sight.
  void revealFolder();

  DialogServices s_;
  ChooserSetup setup_;
  ChooserMemory* memory_;
  std::vector<ChooserPlace> places_;
  QString folder_;
  std::string result_;
  bool loading_ = false;
  bool firstActivation_ = true;
  bool pendingScroll_ = false;
  imaging::Picbuf working_, scratch_;

  QFileSystemModel* dirModel_;
  QFileSystemModel* fileModel_;
  TypeFilter* filter_;
  QLineEdit* text1_;
  QLabel* nameLabel_;
  QListView* file1_;
  QTreeView* dir1_;
  QLabel* label3_;
  QComboBox* drive1_;
  QComboBox* combo1_;
  QLabel* typeLabel_;
  QPushButton* preview_;
  QCheckBox* check1_;
  QGroupBox* frame1_;
  QRadioButton* option1_;
  QRadioButton* option2_;
  QFrame* image1_;
  QLabel* imgPreview_;
  QLabel* sizeLabel_;
  QTimer placesTimer_;
};

// "Add Image": the result text (empty after Cancel) and the tiling choice.
struct AddImageAnswer {
  std::string result;
  bool tiled = false;
};
AddImageAnswer ChooseImagesToAdd(QWidget* parent, DialogServices services, bool tiled, ChooserMemory& memory);
// A sound file (its full path), or empty after Cancel.
std::string ChooseSoundFile(QWidget* parent, DialogServices services);

// The chooser as the queue file commands ask for it.
class DialogQueueFileChooser : public queue::QueueFileChooser {
 public:
  DialogQueueFileChooser(QWidget* parent, DialogServices services) : parent_(parent), s_(std::move(services)) {}
  std::optional<std::string> choose(queue::ChooserMode mode, const std::string& folder,
                                    const std::string& fileName) override;

 private:
  QWidget* parent_;
  DialogServices s_;
};

// The chooser's inputs from the program's state.
ChooserInputs ChooserInputsOf(const DialogServices& s);

}  // namespace lumadex::config::ui
