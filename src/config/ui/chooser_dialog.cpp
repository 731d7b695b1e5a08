// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/chooser_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <dirent.h>

#include <cerrno>

#include "common/text.h"
#include "config/properties_panel.h"
#include "config/ui/icons.h"
#include "config/ui/layout_font.h"
#include "config/ui/window_frames.h"
#include "imaging/display_colors.h"
#include "imaging/errors.h"
#include "imaging/preparation.h"
#include "platform/help_viewer.h"
#include "platform/sound.h"
#include "queue/file_errors.h"
#include "queue/paths.h"

namespace lumadex::config::ui {

namespace {

// Names the widget and places it at a fixed pixel geometry inside its parent. It returns the same
// pointer so a member can be assigned in one line.
template <typename W>
W* At(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(x, y, width, height);
  return w;
}

// The existence test SetUpChooser uses for the folders it is given.
bool FolderExists(const std::string& f) { return QDir(QString::fromStdString(f)).exists(); }

// The preview frame and the longest side of the picture inside it.
constexpr int kPreviewFrame = 90;
// Passed with the frame size to PreviewShape, which fits the picture's longest side to this size
// inside the 90-pixel frame.
constexpr int kPreviewInner = 88;

// Shows the wait cursor for the life of the object. The destructor restores it, so every return
// out of the preview, early or not, puts the cursor back.
class HourglassPointer {
 public:
  HourglassPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourglassPointer() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// A proxy over the file model. files_ is kept because filterAcceptsRow gets source rows and needs
// the source model's paths, names and folder flags.
TypeFilter::TypeFilter(QFileSystemModel* files, QObject* parent) : QSortFilterProxyModel(parent), files_(files) {
  setSourceModel(files);
}

// invalidateFilter makes every row be tested again against the new folder or pattern.
void TypeFilter::setFolder(const QString& folder) {
  folder_ = folder;
  invalidateFilter();
}

void TypeFilter::setPattern(const std::string& pattern) {
  pattern_ = pattern;
  invalidateFilter();
}

bool TypeFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
  // Only the shown folder's own files are filtered; the folders above it
  // must stay for the view's root to be reachable.
  if (files_->filePath(parent) != folder_) return true;
  const QModelIndex index = files_->index(row, 0, parent);
  // Folders inside the shown folder are dropped, so the file list shows only files; moving between
  // folders is done in the folder tree.
  if (files_->isDir(index)) return false;
  return MatchesTypePattern(files_->fileName(index).toStdString(), pattern_);
}

// The queue's folders in memory win, and the header's folders are used only when those are empty.
ChooserInputs ChooserInputsOf(const DialogServices& s) {
  ChooserInputs in;
  in.imageFolder = s.queue.imageFolder.empty() ? s.queue.header.imageFolder : s.queue.imageFolder;
  in.relinkFolder = s.queue.relinkFolder.empty() ? s.queue.header.relinkFolder : s.queue.relinkFolder;
  in.queueFilePath = s.env.queueFilePath;
  in.soundPath = s.values.soundPath;
  in.installPath = s.env.installPath;
  in.homeFolder = s.env.windowsDirectory;
  in.autoPreview = isSet(s.values.autoPreview);
  return in;
}

// Building the widgets and opening the start folder fire signals. loading_ and env.loading are
// raised for that stretch so the handlers return early. env.loading is then put back to its
// earlier value, not cleared.
ChooserDialog::ChooserDialog(QWidget* parent, DialogServices services, Int16 mode, const ChooserInputs& inputs,
                             ChooserMemory* memory)
    : QDialog(parent), s_(std::move(services)), memory_(memory) {
  setObjectName("dialog");
  UseLayoutFont(this);
  // A close button that cancels, as "Cancel" and Esc do.
  setWindowFlags(DialogFrame(true));
  setModal(true);
  setup_ = SetUpChooser(mode, inputs, FolderExists);
  loading_ = true;
  const bool envLoading = s_.env.loading;
  s_.env.loading = true;
  build();
  // The folder list starts at the start folder, or where it is (the home
  // folder) when that is not there.
  QString start = QString::fromStdString(setup_.startFolder);
  if (start.isEmpty()) start = QString::fromStdString(inputs.homeFolder.empty() ? "/" : inputs.homeFolder);
  // The first type is selected before the pattern is read, so currentPattern returns the first
  // type's pattern.
  combo1_->setCurrentIndex(0);
  filter_->setPattern(currentPattern());
  openFolder(start);
  // openFolder ran with loading_ raised and so left the name box alone; the proposed name set here
  // therefore stays.
  text1_->setText(QString::fromStdString(setup_.proposedName));
  s_.env.loading = envLoading;
  loading_ = false;
  // Every 1.5 s the places list is read again; refreshPlaces returns at once when nothing changed.
  connect(&placesTimer_, &QTimer::timeout, this, &ChooserDialog::refreshPlaces);
  placesTimer_.start(1500);
}

void ChooserDialog::build() {
  setWindowTitle(QString::fromStdString(setup_.caption));
  setFixedSize(520, 362);
  nameLabel_ = At(new QLabel("File &Name:", this), "Label1", 10, 8, 190, 16);
  text1_ = At(new QLineEdit(this), "Text1", 10, 26, 190, 22);
  nameLabel_->setBuddy(text1_);
  fileModel_ = new QFileSystemModel(this);
  // The file model includes folders so the view's root folder can be reached through the proxy;
  // TypeFilter hides those inside the shown folder.
  fileModel_->setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
  filter_ = new TypeFilter(fileModel_, this);
  file1_ = At(new QListView(this), "File1", 10, 52, 190, 200);
  file1_->setModel(filter_);
  file1_->setAccessibleName("Files");
  file1_->setSelectionMode(setup_.multiSelect ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
  file1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  file1_->setEnabled(setup_.fileListEnabled);
  // The event filter catches Enter in the file list, and also in the folder tree below.
  file1_->installEventFilter(this);
  typeLabel_ = At(new QLabel("List Files of &Type:", this), "Label2", 10, 258, 190, 16);
  combo1_ = At(new QComboBox(this), "Combo1", 10, 276, 190, 24);
  typeLabel_->setBuddy(combo1_);
  for (const FileType& t : setup_.types) combo1_->addItem(QString::fromStdString(t.name));

  auto* dirLabel = At(new QLabel("&Directories:", this), "Label4", 210, 8, 190, 16);
  label3_ = At(new QLabel(this), "Label3", 210, 26, 190, 18);
  dirModel_ = new QFileSystemModel(this);
  dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  // Rooting the folder model at "/" lets the tree reach any folder the dialog opens.
  dirModel_->setRootPath("/");
  dir1_ = At(new QTreeView(this), "Dir1", 210, 46, 190, 206);
  dir1_->setModel(dirModel_);
  dir1_->setAccessibleName("Folders");
  // QFileSystemModel also has size, type and date columns; only the name column is kept.
  for (int c = 1; c < dirModel_->columnCount(); ++c) dir1_->hideColumn(c);
  dir1_->header()->hide();
  dir1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dir1_->installEventFilter(this);
  dirLabel->setBuddy(dir1_);
  auto* driveLabel = At(new QLabel("Dri&ves:", this), "Label5", 210, 258, 190, 16);
  drive1_ = At(new QComboBox(this), "Drive1", 210, 276, 190, 24);
  driveLabel->setBuddy(drive1_);
  refreshPlaces();

  auto* ok = At(new QPushButton("OK", this), "Command1", 410, 26, 100, 26);
  // OK is the default button and no button is auto-default, so Enter goes to OK unless one of the
  // lists takes it first.
  ok->setDefault(true);
  ok->setAutoDefault(false);
  auto* cancel = At(new QPushButton("Cancel", this), "Command2", 410, 56, 100, 26);
  cancel->setAutoDefault(false);
  auto* help = At(new QPushButton("&Help", this), "Command3", 410, 86, 100, 26);
  help->setAutoDefault(false);
  preview_ = At(new QPushButton("Preview", this), "CmdPreview", 410, 116, 100, 26);
  preview_->setAutoDefault(false);
  image1_ = At(new QFrame(this), "Image1", 415, 150, kPreviewFrame, kPreviewFrame);
  image1_->setFrameShape(QFrame::Box);
  // The picture is a child of the frame, so the geometry PreviewShape gives is relative to the
  // frame.
  imgPreview_ = At(new QLabel(image1_), "imgPreview", 0, 0, kPreviewFrame, kPreviewFrame);
  imgPreview_->setScaledContents(true);
  sizeLabel_ = At(new QLabel(this), "lblimagesize", 400, 244, 118, 16);
  sizeLabel_->setAlignment(Qt::AlignCenter);
  check1_ = At(new QCheckBox("Auto Preview", this), "Check1", 410, 264, 110, 20);
  frame1_ = At(new QGroupBox("Tiling", this), "Frame1", 10, 306, 300, 48);
  option1_ = At(new QRadioButton("Tiled", frame1_), "Option1", 10, 20, 80, 20);
  option2_ = At(new QRadioButton("Single Image", frame1_), "Option2", 110, 20, 120, 20);
  auto* icon = At(new QLabel(this), "imgIcon", 330, 314, 32, 32);
  icon->setPixmap(WindowIcon().pixmap(32, 32));
  At(new QLabel("Lumadex32", this), "lblLogo", 330 + 32 + 8, 314, 140, 32);

  // What each mode shows.
  image1_->setVisible(setup_.previewShown);
  sizeLabel_->setVisible(setup_.previewShown);
  // The Preview button also shows in the sound chooser, where it plays the file.
  preview_->setVisible(setup_.previewShown || setup_.mode == kSoundChooser);
  frame1_->setVisible(setup_.tilingShown);
  check1_->setVisible(setup_.autoPreviewShown);
  combo1_->setVisible(setup_.typeListShown);
  typeLabel_->setVisible(setup_.typeListShown);
  text1_->setVisible(setup_.nameBoxShown);
  nameLabel_->setVisible(setup_.nameBoxShown);
  (setup_.tiled ? option1_ : option2_)->setChecked(true);
  check1_->setChecked(setup_.autoPreview);

  SelectTextOnFocus(text1_);
  connect(text1_, &QLineEdit::returnPressed, this, &ChooserDialog::ok);
  // Any change to the name box, by the user or by the code, removes the picture and size shown.
  connect(text1_, &QLineEdit::textChanged, this, [this] { clearPreview(); });
  connect(ok, &QPushButton::clicked, this, &ChooserDialog::ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] {
    if (s_.help) s_.help->viewer().showContext(setup_.helpContext);
  });
  connect(preview_, &QPushButton::clicked, this, &ChooserDialog::previewChosenFile);
  connect(check1_, &QCheckBox::toggled, this, &ChooserDialog::autoPreviewToggled);
  connect(combo1_, &QComboBox::activated, this, &ChooserDialog::typeChosen);
  connect(drive1_, &QComboBox::activated, this, &ChooserDialog::placeChosen);
  // A new current folder in the tree opens that folder, except while loading_ is raised, as in
  // revealFolder.
  connect(dir1_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    if (!loading_ && i.isValid()) openFolder(dirModel_->filePath(i));
  });
  connect(file1_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ChooserDialog::fileSelectionChanged);
  connect(file1_, &QListView::clicked, this, &ChooserDialog::fileClicked);
  connect(file1_, &QListView::doubleClicked, this, &ChooserDialog::fileActivated);
  // Scrolling to the remembered row has to wait until the file model has loaded the folder, since
  // its row count is 0 before then.
  connect(fileModel_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    if (path == folder_ && pendingScroll_) restoreFirstVisibleRow();
  });
  // The folders load in the background: as each one on the way to the
  // current folder comes in, the rows above it move, so the tree is
  // scrolled to the current folder again.
  connect(dirModel_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    if (path == "/" || folder_ == path || folder_.startsWith(path + '/')) revealFolder();
  });
}

// Empty when no type is selected (index -1) or the index has no matching type.
std::string ChooserDialog::currentPattern() const {
  const int i = combo1_->currentIndex();
  return (i >= 0 && i < static_cast<int>(setup_.types.size())) ? setup_.types[static_cast<size_t>(i)].pattern
                                                               : std::string();
}

// The places list is rebuilt only when it differs from the last one read. loading_ is raised while
// the combo box is cleared, filled and set to the place of the current folder.
void ChooserDialog::refreshPlaces() {
  std::vector<ChooserPlace> now = CurrentPlaces(s_.env.windowsDirectory);
  if (now == places_) return;
  places_ = std::move(now);
  const bool was = loading_;
  loading_ = true;
  drive1_->clear();
  for (const ChooserPlace& p : places_) drive1_->addItem(QString::fromStdString(p.label));
  drive1_->setCurrentIndex(static_cast<int>(PlaceOf(places_, folder_.toStdString())));
  loading_ = was;
}

void ChooserDialog::openFolder(const QString& folder) {
  // A trailing slash is dropped except on "/" itself: "/home/a/" gives "/home/a". folder_ must
  // match the paths the models report and the paths filterAcceptsRow compares.
  const QString clean = folder.size() > 1 && folder.endsWith('/') ? folder.chopped(1) : folder;
  folder_ = clean;
  const bool was = loading_;
  loading_ = true;
  // The file list follows the folder list.
  filter_->setFolder(clean);
  fileModel_->setRootPath(clean);
  file1_->setRootIndex(filter_->mapFromSource(fileModel_->index(clean)));
  revealFolder();
  drive1_->setCurrentIndex(static_cast<int>(PlaceOf(places_, clean.toStdString())));
  loading_ = was;
  // The folder label shows the path shortened to fit the label's width, measured with the label's
  // own font.
  const std::string shown = ShortenPathToFit(clean.toStdString(), label3_->width(), [this](const std::string& t) {
    return label3_->fontMetrics().horizontalAdvance(QString::fromStdString(t));
  });
  label3_->setText(QString::fromStdString(shown));
  // Only a folder the user opens resets the name box to the type pattern; during construction or
  // nested calls the box keeps its text.
  if (!loading_) text1_->setText(QString::fromStdString(currentPattern()));
}

// The folder may not be in the tree yet while the model loads in the background. It returns then,
// and the directoryLoaded handler calls it again. loading_ stops setCurrentIndex from opening the
// folder a second time.
void ChooserDialog::revealFolder() {
  const QModelIndex i = dirModel_->index(folder_);
  if (!i.isValid()) return;
  const bool was = loading_;
  loading_ = true;
  if (dir1_->currentIndex() != i) dir1_->setCurrentIndex(i);
  dir1_->expand(i);
  dir1_->scrollTo(i, QAbstractItemView::PositionAtCenter);
  loading_ = was;
}

void ChooserDialog::placeChosen(int index) {
  if (loading_ || index < 0 || index >= static_cast<int>(places_.size())) return;
  const std::string path = places_[static_cast<size_t>(index)].path;
  // A place that cannot be read is reported as a drive that is not ready.
  if (DIR* d = ::opendir(path.c_str())) {
    ::closedir(d);
    openFolder(QString::fromStdString(path));
  } else {
    // errno is copied straight after the failure, before another call can change it.
    const int err = errno;
    queue::ReportFileError(s_.boxes, queue::FileErrorNumberFromErrno(err, queue::FileErrorSubject::Folder), "");
    // The combo box goes back to the place of the folder still shown.
    drive1_->setCurrentIndex(static_cast<int>(PlaceOf(places_, folder_.toStdString())));
  }
  // In both cases the name box is reset to the current type's pattern.
  text1_->setText(QString::fromStdString(currentPattern()));
}

void ChooserDialog::typeChosen(int) {
  if (loading_) return;
  filter_->setPattern(currentPattern());
  text1_->setText(QString::fromStdString(currentPattern()));
}

// Uses the list's current row, which can differ from the selected rows. It is empty when there is
// no current row.
QString ChooserDialog::currentFileName() const {
  const QModelIndex i = file1_->currentIndex();
  return i.isValid() ? fileModel_->fileName(filter_->mapToSource(i)) : QString();
}

// A row gives one index per column, so only column 0 is kept. Rows are sorted because the
// selection follows the click order. An empty selection leaves the name box as it is.
void ChooserDialog::fileSelectionChanged() {
  if (loading_) return;
  QModelIndexList rows;
  for (const QModelIndex& i : file1_->selectionModel()->selectedIndexes())
    if (i.column() == 0) rows.push_back(i);
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<std::string> names;
  for (const QModelIndex& r : rows) names.push_back(fileModel_->fileName(filter_->mapToSource(r)).toStdString());
  if (names.empty()) return;
  text1_->setText(QString::fromStdString(NameBoxText(setup_.mode, names, currentFileName().toStdString())));
}

int ChooserDialog::selectedFileCount() const {
  int n = 0;
  // Each selected column-0 index adds one, so the count is the number of rows.
  for (const QModelIndex& i : file1_->selectionModel()->selectedIndexes()) n += i.column() == 0;
  return n;
}

// A single click plays the file in the sound chooser, and previews the image in the add-image
// chooser when AutoPreview is set.
void ChooserDialog::fileClicked(const QModelIndex&) {
  if (setup_.mode == kSoundChooser || (setup_.mode == kAddImageChooser && isSet(s_.values.autoPreview)))
    previewChosenFile();
}

// A double click puts that file's name in the box and runs OK with it.
void ChooserDialog::fileActivated(const QModelIndex& index) {
  if (!index.isValid()) return;
  text1_->setText(fileModel_->fileName(filter_->mapToSource(index)));
  ok();
}

bool ChooserDialog::eventFilter(QObject* o, QEvent* e) {
  if (o == dir1_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // Enter in the folder list opens the highlighted folder; it is not OK.
      const QModelIndex i = dir1_->currentIndex();
      if (i.isValid()) {
        openFolder(dirModel_->filePath(i));
        dir1_->expand(i);
      }
      // Returning true consumes the key, so the default OK button never sees this Enter.
      return true;
    }
  }
  if (o == file1_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // Several files picked with the keys (Shift+arrows, Ctrl+Space) are
      // all taken; Enter on one file takes the current one, as a double
      // click does.
      if (setup_.multiSelect && selectedFileCount() > 1) {
        fileSelectionChanged();
        ok();
      } else {
        fileActivated(file1_->currentIndex());
      }
      return true;
    }
  }
  // Every other event goes on as usual.
  return QDialog::eventFilter(o, e);
}

void ChooserDialog::ok() {
  // A folder typed in full is opened, as a double click on it would.
  const QString typed = text1_->text().trimmed();
  // Only text beginning with '/' is taken as a folder to open. In relink mode the text always goes
  // to ChooserOkResult.
  if (setup_.mode != kRelinkChooser && typed.startsWith('/') && QFileInfo(typed).isDir()) {
    openFolder(typed);
    text1_->setText(QString::fromStdString(currentPattern()));
    return;
  }
  // ChooserOkResult checks the folder and the text. On refusal its message is shown and the dialog
  // stays open.
  const ChooserOk r = ChooserOkResult(setup_.mode, folder_.toStdString(), text1_->text().toStdString());
  if (!r.accepted) {
    s_.boxes.message(r.message);
    return;
  }
  result_ = r.result;
  accept();
}

bool ChooserDialog::tiled() const { return option1_->isChecked(); }

void ChooserDialog::done(int r) {
  // Cancel, Esc and the close button all end here without Accepted, so result() is empty after
  // them.
  if (r != QDialog::Accepted) result_.clear();
  if (setup_.mode == kAddImageChooser && memory_) {
    // The row under the list's top-left corner is remembered so the next add-image chooser can
    // open scrolled to it.
    const QModelIndex top = file1_->indexAt(QPoint(2, 2));
    memory_->firstVisibleRow = top.isValid() ? top.row() : 0;
  }
  firstActivation_ = true;
  // The timer is stopped because the places list is not needed once the dialog ends.
  placesTimer_.stop();
  QDialog::done(r);
}

void ChooserDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  revealFolder();
  // The remembered row is restored only on the first show after construction or done(). If the
  // files have not loaded yet, pendingScroll_ stays set and directoryLoaded retries.
  if (firstActivation_ && setup_.mode == kAddImageChooser && memory_ && memory_->firstVisibleRow > 0) {
    pendingScroll_ = true;
    restoreFirstVisibleRow();
  }
  firstActivation_ = false;
}

void ChooserDialog::restoreFirstVisibleRow() {
  const QModelIndex root = file1_->rootIndex();
  const int rows = filter_->rowCount(root);
  if (!memory_ || rows == 0) return;
  // The row is capped to the last row: a remembered row 40 in a folder of 10 files scrolls to row
  // 9. pendingScroll_ is cleared only once a scroll was done.
  const int row = std::min(memory_->firstVisibleRow, rows - 1);
  file1_->scrollTo(filter_->index(row, 0, root), QAbstractItemView::PositionAtTop);
  pendingScroll_ = false;
}

void ChooserDialog::clearPreview() {
  imgPreview_->clear();
  // The label goes back to the whole frame, ready for a picture of another shape.
  imgPreview_->setGeometry(0, 0, kPreviewFrame, kPreviewFrame);
  sizeLabel_->clear();
}

void ChooserDialog::autoPreviewToggled(bool on) {
  if (loading_) return;
  s_.values.autoPreview = toFlag16(on);
  // Turning it on with nothing loaded yet previews the current file at once. The choice is kept in
  // memory and written as the "AutoPreview" setting.
  if (on && working_.contents() == 0) previewChosenFile();
  settings::WriteOwnSetting(s_.registry, s_.env, "AutoPreview", on ? "True" : "False");
}

void ChooserDialog::previewChosenFile() {
  const QString name = currentFileName();
  if (name.isEmpty()) return;
  std::string path = folder_.toStdString();
  if (path.empty() || path.back() != '/') path += '/';
  // Trailing blanks are cut from the name before it is joined to the folder, which always ends in
  // '/'.
  std::string file = name.toStdString();
  while (!file.empty() && file.back() == ' ') file.pop_back();
  path += file;
  // Quietly does nothing when the file is not there.
  if (queue::FileExists(path) != -1) return;
  if (setup_.mode == kSoundChooser) {
    if (s_.sound) s_.sound->PlayImageSound(path);
    return;
  }
  queue::PathParts parts;
  queue::SplitPath(path, parts);
  std::string extension = parts.extension;
  const int type = queue::ImageTypeOf(extension);
  // An extension ImageTypeOf does not know (type 0) gets a message instead of a preview.
  if (type == 0) {
    s_.boxes.message(kNotRecognizedType);
    return;
  }
  HourglassPointer busy;
  imaging::PrepareContext ctx{s_.env, s_.queue, s_.work, s_.values, working_, scratch_, {}, {}, 0, 0, {}};
  // The picture is cleared before loading, so a failed load leaves nothing from the last preview.
  working_.clear();
  int error = 0;
  // Icons go through LoadIconImage, which gives no error number; every other type goes through
  // LoadImageDirect.
  if (type == imaging::kFormatIco) imaging::LoadIconImage(ctx, working_, path);
  else error = imaging::LoadImageDirect(ctx, working_, path, type);
  // Errors for which IsBrokenOff holds are not reported. The picture is still shown only if the
  // working image then holds one picture (contents 1).
  if (error != 0 && !imaging::IsBrokenOff(error)) {
    queue::ReportFileError(s_.boxes, error, path);
    return;
  }
  if (working_.contents() != 1) return;
  sizeLabel_->setText(QString::fromStdString(
      ImageSizeText(working_.xresolution(), working_.yresolution(), working_.colorDepth())));
  // On a display with fewer colours the picture is reduced to the display's colours before it is
  // shown.
  if (imaging::NeedsDisplayReduction(s_.env.screenColorDepth, working_.colorDepth()))
    working_.set(imaging::ReduceToDisplayColors(working_.picture(), s_.env.screenColorDepth).picture);
  // PreviewShape places and sizes the picture within the frame to keep its aspect ratio.
  const PreviewBox b = PreviewShape(working_.xresolution(), working_.yresolution(), kPreviewFrame, kPreviewInner);
  imgPreview_->setGeometry(b.x, b.y, b.width, b.height);
  imgPreview_->setPixmap(QPixmap::fromImage(ToQImage(working_.picture())));
}

// memory is passed by address so done() can store the list's top row for the next call.
AddImageAnswer ChooseImagesToAdd(QWidget* parent, DialogServices services, bool tiled, ChooserMemory& memory) {
  ChooserInputs in = ChooserInputsOf(services);
  in.tiled = tiled;
  ChooserDialog d(parent, std::move(services), kAddImageChooser, in, &memory);
  d.exec();
  return {d.result(), d.tiled()};
}

std::string ChooseSoundFile(QWidget* parent, DialogServices services) {
  const ChooserInputs in = ChooserInputsOf(services);
  ChooserDialog d(parent, std::move(services), kSoundChooser, in);
  d.exec();
  return d.result();
}

// Maps the queue's chooser mode to a dialog kind. For relink the folder goes in as the relink
// folder; otherwise a non-empty file name is joined to the folder as the proposed queue path. An
// empty result becomes no value.
std::optional<std::string> DialogQueueFileChooser::choose(queue::ChooserMode mode, const std::string& folder,
                                                          const std::string& fileName) {
  ChooserInputs in = ChooserInputsOf(s_);
  Int16 kind = kOpenQueueChooser;
  switch (mode) {
    case queue::ChooserMode::OpenQueue: kind = kOpenQueueChooser; break;
    case queue::ChooserMode::SaveQueue: kind = kSaveQueueChooser; break;
    case queue::ChooserMode::SelectRelinkFolder: kind = kRelinkChooser; break;
  }
  if (kind == kRelinkChooser) in.relinkFolder = folder;
  else if (!fileName.empty()) in.queueFilePath = folder + fileName;
  ChooserDialog d(parent_, s_, kind, in);
  d.exec();
  if (d.result().empty()) return std::nullopt;
  return d.result();
}

}  // namespace lumadex::config::ui
