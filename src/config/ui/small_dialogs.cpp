// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/small_dialogs.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QDialogButtonBox>
#include <QApplication>
#include <QGuiApplication>
#include <QFontInfo>
#include <QPainter>
#include <QScreen>

#include "common/regular_file.h"
#include "config/help_contexts.h"
#include "config/ui/icons.h"
#include "config/ui/layout_font.h"
#include "config/ui/window_frames.h"
#include "imaging/gamma.h"
#include "imaging/pcx.h"
#include "platform/help_viewer.h"
#include "platform/qt_dialogs.h"
#include "queue/paths.h"
#include "settings/settings.h"

namespace lumadex::config::ui {

namespace {

// Names the widget and places it at fixed pixel coordinates inside its parent, then returns the
// same pointer, so one expression can create, name and place a child.
template <typename W>
W* At(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(x, y, width, height);
  return w;
}

// The size is fixed, so the user cannot resize the dialog. `closeBox` is handed to DialogFrame to
// choose the window frame.
void FixedDialog(QDialog* d, const char* name, const char* caption, int width, int height, bool closeBox = false) {
  d->setObjectName(name);
  d->setWindowTitle(caption);
  d->setWindowFlags(DialogFrame(closeBox));
  UseLayoutFont(d);
  d->setFixedSize(width, height);
}

// Gives a boxed, word-wrapped label with a 4-pixel inner margin. Callers may take the box away
// afterwards, as GammaCorr does.
QLabel* BorderedText(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
  auto* l = At(new QLabel(text, parent), name, x, y, w, h);
  l->setFrameShape(QFrame::Box);
  l->setWordWrap(true);
  l->setMargin(4);
  return l;
}

// Does nothing when the services carry no help object, so the Help buttons stay harmless without
// one.
void ShowHelpAt(const DialogServices& s, int context) {
  if (s.help) s.help->viewer().showContext(context);
}

}  // namespace

// ---- DeleteForm --------------------------------------------------------------

DeleteForm::DeleteForm(QWidget* parent, bool severalSelected) : QDialog(parent) {
  FixedDialog(this, "DeleteForm", "Delete Image", 270, 150);
  // The frame caption, the note and whether the note is shown all depend on whether one entry or
  // several are selected.
  const DeleteFormTexts t = DeleteFormTextsFor(severalSelected);
  auto* frame = At(new QGroupBox(QString::fromStdString(t.frameCaption), this), "Frame1", 8, 6, 166, 80);
  queueOnly_ = At(new QRadioButton("From Queue Only", frame), "Option1_0", 10, 22, 150, 22);
  auto* disk = At(new QRadioButton("From Queue and Disk", frame), "Option1_1", 10, 48, 150, 22);
  // Queue-only is preselected, so pressing OK without touching the options passes true as the
  // queue-only flag to DeleteChoiceOf.
  queueOnly_->setChecked(true);
  (void)disk;
  auto* note = At(new QLabel(QString::fromStdString(t.note), this), "Label1", 8, 96, 240, 18);
  note->setVisible(t.noteShown);
  auto* ok = At(new QPushButton("&OK", this), "Command1", 182, 12, 80, 26);
  auto* cancel = At(new QPushButton("Ca&ncel", this), "Command2", 182, 46, 80, 26);
  ok->setDefault(true);
  // The choice is stored before accept(), so a caller can read choice() as soon as exec() returns.
  connect(ok, &QPushButton::clicked, this, [this] {
    choice_ = DeleteChoiceOf(true, queueOnly_->isChecked());
    QDialog::accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Every rejection ends here, whether from Cancel, Escape or the frame, and each one sets the
  // choice back to Cancel.
  connect(this, &QDialog::rejected, this, [this] { choice_ = queue::DeleteChoice::Cancel; });
}

// ---- GammaCorr ---------------------------------------------------------------

GammaCorr::GammaCorr(QWidget* parent, DialogServices services) : QDialog(parent), s_(std::move(services)) {
  FixedDialog(this, "GammaCorr", "Set Gamma Correction", 420, 330);
  // Stays true until the end of construction. The setValue call below would otherwise run
  // sliderChanged before the picture is loaded, and it would rewrite the text and draw from an
  // empty image.
  loading_ = true;
  auto* label = BorderedText(this, "Label1", QString::fromStdString(GammaInstructions(s_.env.screenColorDepth)),
                             8, 8, 404, 110);
  label->setFrameShape(QFrame::NoFrame);
  auto* frame = At(new QGroupBox("Correction", this), "Frame1", 8, 124, 404, 198);
  picture_ = At(new QLabel(frame), "PicBuf1_0", 10, 22, 160, 160);
  picture_->setAlignment(Qt::AlignCenter);
  slider_ = At(new QSlider(Qt::Horizontal, frame), "Slider1", 180, 24, 214, 26);
  // The slider works in hundredths: sliderChanged divides by 100, so its range 1..199 covers gamma
  // 0.01 to 1.99.
  slider_->setRange(1, 199);
  slider_->setAccessibleName("Gamma correction");
  slider_->setSingleStep(1);
  slider_->setPageStep(10);
  text_ = At(new QLineEdit(frame), "Text1", 250, 58, 70, 24);
  // The box only displays the value. accept() reads the gamma back from this text, so a slider
  // move reaches the setting through the text that sliderChanged writes.
  text_->setEnabled(false);
  text_->setAccessibleName("Gamma value");
  text_->setAlignment(Qt::AlignCenter);
  auto* ok = At(new QPushButton("OK", frame), "Command2", 190, 100, 60, 26);
  auto* cancel = At(new QPushButton("Cancel", frame), "Command3", 260, 100, 60, 26);
  auto* help = At(new QPushButton("Help", frame), "Command4", 330, 100, 60, 26);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &GammaCorr::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelpAt(s_, kGammaHelp); });
  connect(slider_, &QSlider::valueChanged, this, &GammaCorr::sliderChanged);

  // The text is built from the stored value itself and the slider from GammaSliderValue. Because
  // loading_ is set, the slider's setValue cannot replace the text.
  const float g = s_.values.gammaCorrection;
  text_->setText(QString::fromStdString(GammaText(g)));
  slider_->setValue(GammaSliderValue(g));

  // The calibration picture as loaded; a white square when it is missing.
  const std::string path = s_.env.installPath + "/gamma.pcx";
  bool loaded = false;
  // The file is read only when FileExists gives -1. Any other answer shows the missing-file
  // message and leaves the white square below.
  if (queue::FileExists(path) == -1) {
    RegularFile file = RegularFile::open(path);
    // The buffer is sized to the whole file, and to zero when the file could not be opened.
    std::vector<std::uint8_t> bytes(file.isOpen() ? static_cast<std::size_t>(file.size()) : 0);
    const ssize_t got = file.isOpen() ? file.readFully(bytes.data(), bytes.size()) : 0;
    // Trims the buffer to the bytes actually read. A negative or zero read leaves it empty, and
    // that empty buffer is what DecodePcx then gets.
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    if (auto r = imaging::DecodePcx(bytes, imaging::Limits{})) {
      loaded_ = std::move(r).value();
      loaded = true;
    }
  } else {
    s_.boxes.message(kGammaFileMissing);
  }
  // The fallback is a 56 x 56, 24-bit picture with every byte 0xFF, which is a white square. It
  // holds stride() * 56 bytes, one stride per row.
  if (!loaded) {
    loaded_ = imaging::Image{};
    loaded_.width = loaded_.height = 56;  // 840 twips
    loaded_.colorDepth = 24;
    loaded_.pixels.assign(loaded_.stride() * 56, 0xFF);
  }
  // The first picture is drawn with the stored gamma while loading_ is still set.
  showCorrected(g);
  loading_ = false;
}

// Gamma is always applied to the picture as loaded, never to the last corrected copy, so
// successive slider moves do not compound. shown_ keeps the result for shown().
void GammaCorr::showCorrected(float gamma) {
  shown_ = ToQImage(imaging::Gamma(loaded_, imaging::GammaArgument(gamma)));
  picture_->setPixmap(QPixmap::fromImage(shown_));
}

// The guard stops a re-entrant call while the text and picture are being updated. For example,
// slider value 150 gives g = 1.5, which is written with GammaText and shown as a picture.
void GammaCorr::sliderChanged(int value) {
  if (loading_) return;
  loading_ = true;
  const float g = static_cast<float>(value) / 100.0f;
  text_->setText(QString::fromStdString(GammaText(g)));
  showCorrected(g);
  loading_ = false;
}

// The value comes from the text box, not the slider. It is stored in the values and written as
// "GammaCorrection" in GammaText form, so the setting holds the same text the box shows. Cancel
// writes nothing.
void GammaCorr::accept() {
  const float g = GammaOfText(text_->text().toStdString());
  s_.values.gammaCorrection = g;
  settings::WriteOwnSetting(s_.registry, s_.env, "GammaCorrection", GammaText(g));
  QDialog::accept();
}

// ---- Set Default Image Origins -----------------------------------------------

OriginDialog::OriginDialog(QWidget* parent, DialogServices services) : QDialog(parent), s_(std::move(services)) {
  FixedDialog(this, "Form5", "Set Default Image Origins", 430, 290);
  const QString text = QString("Use the two boxes below to change the \"default\" position of your images.  Tiled "
                               "images will still cover all of the screen, regardless of the setting used.  For "
                               "centering, use values of zero.  The numbers you enter represent the coordinates of "
                               "the upper left corner of the image, in pixels.  Individual images may be given "
                               "different origins; the numbers here will apply if you do not otherwise specify an "
                               "origin.  If you enter a number larger than your screen can accommodate, the entry "
                               "will be ignored.  if you enter a number that corresponds to the bottom right-hand "
                               "corner of your screen (example: 639 and 479 for a VGA screen), the image will "
                               "effectively be invisible, as it will appear off screen.");
  auto* label = BorderedText(this, "Label1", text, 8, 8, 414, 170);
  // Turns bold off for the long instruction text, whatever the layout font is.
  QFont f = label->font();
  f.setBold(false);
  label->setFont(f);
  At(new QLabel("Left", this), "Label2", 20, 186, 80, 18);
  At(new QLabel("Top", this), "Label3", 120, 186, 80, 18);
  // Both boxes start from the current defaults, formatted by OriginBoxText.
  left_ = At(new QLineEdit(QString::fromStdString(OriginBoxText(s_.values.defaultOriginX)), this), "Text1", 20,
             206, 80, 24);
  top_ = At(new QLineEdit(QString::fromStdString(OriginBoxText(s_.values.defaultOriginY)), this), "Text2", 120,
            206, 80, 24);
  left_->setAccessibleName("Left");
  top_->setAccessibleName("Top");
  SelectTextOnFocus(left_);
  SelectTextOnFocus(top_);
  auto* ok = At(new QPushButton("OK", this), "Command1", 230, 250, 60, 26);
  auto* cancel = At(new QPushButton("Cancel", this), "Command2", 296, 250, 60, 26);
  auto* help = At(new QPushButton("Help", this), "Command3", 362, 250, 60, 26);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &OriginDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelpAt(s_, kDefaultOriginHelp); });
}

void OriginDialog::accept() {
  // OriginOk checks both texts and returns the values to keep, the corrected box texts and the
  // stored forms. The boxes are rewritten with its texts, and the stored strings may differ from
  // the numbers kept in the values. This method has no path that keeps the dialog open.
  const OriginAnswer a = OriginOk(left_->text().toStdString(), top_->text().toStdString());
  left_->setText(QString::fromStdString(a.leftText));
  top_->setText(QString::fromStdString(a.topText));
  s_.values.defaultOriginX = a.x;
  s_.values.defaultOriginY = a.y;
  settings::WriteOwnSetting(s_.registry, s_.env, "DefaultWallpaperOriginX", a.storedX);
  settings::WriteOwnSetting(s_.registry, s_.env, "DefaultWallpaperOriginY", a.storedY);
  QDialog::accept();
}

// ---- Temporary Files Directory -----------------------------------------------

std::string ChooseTempFolder(QWidget* owner) {
  // The browser opens with no start folder. Cancelling gives an empty string, which change()
  // treats as no choice.
  const QString chosen = QFileDialog::getExistingDirectory(owner, kTempFolderBrowserTitle, QString());
  return chosen.toStdString();
}

TempFolderDialog::TempFolderDialog(QWidget* parent, DialogServices services,
                                   std::function<std::string(QWidget*)> chooseFolder)
    : QDialog(parent), s_(std::move(services)), choose_(std::move(chooseFolder)), working_(s_.env.tempDirectory) {
  FixedDialog(this, "NewFolder", "Temporary Files Directory", 380, 190);
  text_ = BorderedText(this, "Label1", {}, 8, 8, 364, 130);
  text_->setText(QString::fromStdString(TempFolderText(working_, s_.env.lineBreak)));
  auto* change = At(new QPushButton("Change", this), "Command1", 220, 154, 70, 26);
  ok_ = At(new QPushButton("OK", this), "Command2", 300, 154, 70, 26);
  ok_->setDefault(true);
  connect(change, &QPushButton::clicked, this, &TempFolderDialog::change);
  connect(ok_, &QPushButton::clicked, this, &TempFolderDialog::accept);
}

// With no chooser, or when the browser is cancelled, working_ stays as it was. The label is
// redrawn in every case.
void TempFolderDialog::change() {
  const std::string chosen = choose_ ? choose_(this) : std::string();
  if (!chosen.empty()) working_ = chosen;
  text_->setText(QString::fromStdString(TempFolderText(working_, s_.env.lineBreak)));
  // The next Enter ends the dialog rather than opening the browser again.
  ok_->setFocus();
}

void TempFolderDialog::accept() {
  // TempFolderAfterOk decides between the working folder and the current one. The result goes into
  // the environment first and is then written as "TempDirectory".
  s_.env.tempDirectory = TempFolderAfterOk(working_, s_.env.tempDirectory);
  settings::WriteOwnSetting(s_.registry, s_.env, "TempDirectory", s_.env.tempDirectory);
  QDialog::accept();
}

// ---- Follow Folders ----------------------------------------------------------

FollowFoldersDialog::FollowFoldersDialog(QWidget* parent, DialogServices services,
                                         std::function<std::string(QWidget*)> chooseFolder)
    : QDialog(parent), rules_(services.registry, services.env, services.queue, services.values),
      choose_(std::move(chooseFolder)) {
  setObjectName("FollowFolders");
  // Unlike the other dialogs here, this one is built with layouts, is not fixed in size and has a
  // close box.
  setWindowFlags(DialogFrame(true));
  UseLayoutFont(this);
  setWindowTitle("Follow Folders");
  auto* column = new QVBoxLayout(this);
  auto* intro = new QLabel("The queue takes the pictures of these folders: new ones are added at the end, "
                           "and images whose files are gone are removed.", this);
  intro->setWordWrap(true);
  column->addWidget(intro);
  list_ = new QListWidget(this);
  list_->setObjectName("followedFolders");
  list_->setAccessibleName("Followed folders");
  column->addWidget(list_);
  auto* row = new QHBoxLayout;
  auto* add = new QPushButton("&Add Folder...", this);
  add->setObjectName("addFolder");
  add->setAccessibleName("Add Folder");
  remove_ = new QPushButton("&Remove Folder", this);
  remove_->setObjectName("removeFolder");
  remove_->setAccessibleName("Remove Folder");
  row->addWidget(add);
  row->addWidget(remove_);
  row->addStretch();
  column->addLayout(row);
  recursive_ = new QCheckBox("Include &sub-folders", this);
  recursive_->setObjectName("followRecursive");
  recursive_->setAccessibleName("Include sub-folders");
  recursive_->setChecked(rules_.recursive());
  column->addWidget(recursive_);
  atStart_ = new QCheckBox("Sync when the screen saver &starts", this);
  atStart_->setObjectName("syncAtStart");
  atStart_->setAccessibleName("Sync when the screen saver starts");
  atStart_->setChecked(rules_.syncAtStart());
  column->addWidget(atStart_);
  status_ = new QLabel(this);
  status_->setObjectName("syncStatus");
  status_->setWordWrap(true);
  column->addWidget(status_);
  auto* buttons = new QDialogButtonBox(this);
  sync_ = buttons->addButton("Sync &now", QDialogButtonBox::ActionRole);
  sync_->setObjectName("syncNow");
  sync_->setAccessibleName("Sync now");
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setObjectName("closeFollow");
  close->setAccessibleName("Close");
  column->addWidget(buttons);
  connect(add, &QPushButton::clicked, this, [this] { addFolder(); });
  connect(remove_, &QPushButton::clicked, this, [this] { removeFolder(); });
  connect(sync_, &QPushButton::clicked, this, [this] { syncNow(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Both options go straight to the rules as they are toggled. No OK step exists; Close only
  // accepts.
  connect(recursive_, &QCheckBox::toggled, this, [this](bool on) { rules_.setRecursive(on); });
  connect(atStart_, &QCheckBox::toggled, this, [this](bool on) { rules_.setSyncAtStart(on); });
  // A change of selection re-runs showFolders, which enables Remove exactly when a row is
  // selected.
  connect(list_, &QListWidget::currentRowChanged, this, [this] { showFolders(); });
  showFolders();
  // The size hint is raised to at least 60 average character widths by 18 text lines.
  resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 18)));
}

void FollowFoldersDialog::showFolders() {
  const int current = list_->currentRow();
  // The list is rebuilt only when its length differs from the rules' folder list. A change that
  // keeps the length shows nothing here.
  if (list_->count() != static_cast<int>(rules_.folders().size())) {
    // Blocks signals so that clear() and addItem() do not fire currentRowChanged and re-enter
    // showFolders halfway through the rebuild.
    QSignalBlocker quiet(list_);
    list_->clear();
    for (const std::string& f : rules_.folders()) list_->addItem(QString::fromStdString(f));
    // Restores the previous row, clamped to the last one. For example, row 3 with 3 folders left
    // becomes row 2, an empty list gives -1, and no previous selection stays at -1.
    list_->setCurrentRow(std::min(current, list_->count() - 1));
  }
  remove_->setEnabled(list_->currentRow() >= 0);
  sync_->setEnabled(rules_.canSync());
  // The status text is replaced only by a store error. Otherwise it keeps what it showed, such as
  // the last sync summary.
  if (!rules_.storeError().empty()) status_->setText(QString::fromStdString(rules_.storeError()));
}

void FollowFoldersDialog::addFolder() {
  if (!choose_) return;
  const std::string folder = choose_(this);
  // The rules decide whether the chosen string is taken, including an empty one from a cancelled
  // browser. On success the new folder, which is last in the list, is selected.
  if (rules_.addFolder(folder)) {
    showFolders();
    list_->setCurrentRow(list_->count() - 1);
  }
}

void FollowFoldersDialog::removeFolder() {
  // Clearing first makes the list length 0, so showFolders rebuilds whenever any folder remains.
  // The current row is then -1, so no row is selected afterwards and Remove is disabled.
  if (rules_.removeFolder(list_->currentRow())) {
    list_->clear();
    showFolders();
  }
}

void FollowFoldersDialog::syncNow() {
  // The button is disabled for the whole sync. showFolders at the end enables it again according
  // to canSync().
  sync_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Called with the number of items looked at so far. Processing events lets the status label
  // repaint, while excluding user input keeps clicks from starting another action during the sync.
  const std::string summary = rules_.syncNow([this](int looked) {
    status_->setText(QString::fromStdString(SyncProgressText(looked)));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  QApplication::restoreOverrideCursor();
  status_->setText(QString::fromStdString(summary));
  showFolders();
}

std::string ChooseFollowedFolder(QWidget* owner) {
  // Gives an empty string when the browser is cancelled.
  return QFileDialog::getExistingDirectory(owner, "Choose a folder of pictures to follow").toStdString();
}

// ---- Message window ----------------------------------------------------------

MessageWindow::MessageWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("Message");
  UseLayoutFont(this);
  // A tool window with no caption buttons that stays on top. Closing it is left to the OK button.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
  // It stays on top of everything but the boxes raised while it shows.
  setProperty(platform::kStepsAsideForBoxes, true);
  setWindowTitle(QString());
  // The label's designed size: 4056 x 948 twips at 15 twips a pixel.
  label_ = At(new QLabel(this), "Label1", 6, 6, 270, 63);
  label_->setFrameShape(QFrame::Box);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  // A larger bold face than the window's: a line of it is 16 pixels where
  // the window's is 13, as designed.
  QFont f = label_->font();
  f.setBold(true);
  // Scales the face by 16 over the design line height, using integer division. With a 13-pixel
  // line height, a 13-pixel face becomes 16 pixels and a 26-pixel face becomes 32.
  f.setPixelSize(QFontInfo(f).pixelSize() * 16 / kDesignLineHeight);
  label_->setFont(f);
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("Command1");
  ok_->setDefault(true);
  ok_->resize(70, 26);
  connect(ok_, &QPushButton::clicked, this, &QDialog::close);
}

// The same window is reused for every message: the text, size and position are set again, then it
// is shown and raised.
void MessageWindow::showText(const std::string& text, QWidget* over) {
  label_->setText(QString::fromStdString(text));
  const QRect l = label_->geometry();
  // Centres OK under the label. bottom() + 1 is the first row below the label, and 4 more pixels
  // leave a gap.
  ok_->move(l.x() + (l.width() - ok_->width()) / 2, l.bottom() + 1 + 4);
  ok_->setVisible(over != nullptr);
  // With the label at 270 x 63 and OK 26 high, the window is 282 x 105 with OK and 282 x 75
  // without it. The local height is also used for centring.
  const int height = over ? l.height() + ok_->height() + 4 + 12 : l.height() + 12;
  setFixedSize(l.width() + 12, height);
  // Centres on the frame of `over` when one is given, and otherwise on the primary screen. With no
  // screen, an empty rectangle is used.
  QRect around = over ? over->frameGeometry()
                      : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect());
  move(around.center() - QPoint(width() / 2, height / 2));
  show();
  raise();
}

// ---- About -------------------------------------------------------------------

namespace {

// The window's design in small: a monitor showing a picture.
QPixmap DesignPicture(int w, int h) {
  // Teal background, then a grey monitor outline, a sky gradient inside it, a green hill at the
  // bottom centre, and a grey block over the hill's middle. Every position follows from w and h.
  QPixmap pm(w, h);
  pm.fill(QColor(0, 128, 128));
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(8, 6, w - 17, h - 22);
  QLinearGradient sky(0, 10, 0, h - 20);
  sky.setColorAt(0, QColor(40, 80, 200));
  sky.setColorAt(1, QColor(250, 200, 120));
  p.fillRect(14, 12, w - 28, h - 34, sky);
  p.setBrush(QColor(30, 110, 40));
  p.drawEllipse(QPoint(w / 2, h - 16), w / 3, 10);
  p.fillRect(w / 2 - 10, h - 16, 20, 10, QColor(192, 192, 192));
  return pm;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  // This is the only small dialog here with a close box.
  FixedDialog(this, "Form2", "About Lumadex32", 320, 220, true);
  auto* frame = At(new QGroupBox("Lumadex32 ver 3.2", this), "Frame1", 8, 6, 304, 166);
  auto* icon = At(new QLabel(frame), "Picture1", 12, 24, 40, 40);
  icon->setFrameShape(QFrame::Box);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(WindowIcon().pixmap(32, 32));
  auto* design = At(new QLabel(frame), "Picture2", 70, 24, 220, 130);
  design->setFrameShape(QFrame::Box);
  design->setPixmap(DesignPicture(218, 128));
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("Command1");
  ok->setDefault(true);
  // width() is already the fixed 320 set by FixedDialog, so OK is centred at x = (320 - 80) / 2 =
  // 120.
  ok->setGeometry((width() - 80) / 2, 182, 80, 28);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace lumadex::config::ui
