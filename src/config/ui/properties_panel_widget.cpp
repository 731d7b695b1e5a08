// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/properties_panel_widget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPainter>

#include "common/text.h"
#include "config/ui/icons.h"
#include "queue/paths.h"
#include "queue/record_io.h"

namespace lumadex::config::ui {

namespace {

// Builds the image properties panel from fixed-place labels, buttons and radio options, plus a
// separate screen preview drawn over the window's preview pane. Each show call builds a PanelView
// from the panel's rules and hands it to apply(), which sets the controls' texts, icons, option
// states and preview visibility. showEntry also reads the slot's entry and picture, reports the
// fit status for the list and paints the preview. User actions leave only as signals. The
// services' loading flag is raised while the panel sets controls itself, so the option handlers
// stay silent then.
template <typename W>
W* At(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(x, y, width, height);
  return w;
}

// FileExists reports -1 for a present file, so any other result counts as absent.
bool Exists(const std::string& path) { return queue::FileExists(path) == -1; }

}  // namespace

ScreenPreview::ScreenPreview(QWidget* parent) : QWidget(parent) { setObjectName("Picture3"); }

void ScreenPreview::draw(const QImage& picture, const std::vector<DrawRect>& rects, QColor background) {
  // Rebuilt at the widget's current size on every call, so any earlier drawing is discarded.
  drawing_ = QImage(size(), QImage::Format_RGB32);
  drawing_.fill(background);
  QPainter p(&drawing_);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The whole picture is scaled into each rectangle; an empty list leaves only the background.
  for (const DrawRect& r : rects) p.drawImage(QRect(r.x, r.y, r.width, r.height), picture);
  p.end();
  update();
}

void ScreenPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), drawing_);
}

PropertiesPanel::PropertiesPanel(QWidget* frame, QWidget* client, QRect paneRect, DialogServices services)
    : QGroupBox(frame), s_(std::move(services)) {
  setObjectName("Frame1");
  setGeometry(0, 0, frame->width(), frame->height());
  const int w = frame->width();
  label16_ = At(new QLabel(this), "Label16", 8, 18, w - 16, 15);
  imageSize_ = At(new QLabel(this), "lblImageSize", 8, 33, w - 16, 15);
  At(new QLabel("Resizing:", this), "Label17", 8, 52, 52, 15);
  image3_ = At(new QLabel(this), "Image3", 62, 51, 16, 16);
  label18_ = At(new QLabel(this), "Label18", 82, 52, w - 150, 15);
  label19_ = At(new QLabel(this), "Label19", 82, 67, w - 90, 15);
  auto* change = At(new QPushButton("Change...", this), "Command2", w - 66, 48, 58, 22);
  At(new QLabel("Tiling:", this), "Label20", 8, 87, 52, 15);
  tiled_ = At(new QRadioButton("Tiled", this), "Option1_0", 62, 85, 70, 19);
  single_ = At(new QRadioButton("Single Image", this), "Option1_1", 134, 85, 110, 19);
  auto* group = new QButtonGroup(this);
  group->addButton(tiled_);
  group->addButton(single_);
  At(new QLabel("Position:", this), "Label12", 8, 107, 52, 15);
  image4_ = At(new ClickLabel(this), "Image4", 62, 106, 16, 16);
  image4_->setPixmap(DrawPicture(Picture::Position, 16, 16, devicePixelRatioF()));
  image4_->setToolTip("Position Selected Image");
  change->setAccessibleName("Change Resizing");
  originX_ = At(new ClickLabel(this), "Label21_0", 82, 107, 80, 15);
  originY_ = At(new ClickLabel(this), "Label21_1", 164, 107, 80, 15);
  originX_->setAccessibleDescription("Sets the left edge of the image on the screen");
  originY_->setAccessibleDescription("Sets the top edge of the image on the screen");
  At(new QLabel("Sound:", this), "Label7", 8, 126, 52, 15);
  label22_ = At(new QLabel(this), "Label22", 62, 126, w - 132, 15);
  auto* sound = At(new QPushButton("Change...", this), "Command3", w - 66, 122, 58, 22);
  sound->setAccessibleName("Change Sound");

  // The preview is a child of the client area, not of this panel, so it can lie over the pane
  // rectangle outside the frame.
  preview_ = new ScreenPreview(client);
  preview_->setAccessibleName("Image preview");
  preview_->setAccessibleDescription("The selected image as the screen saver will show it");
  preview_->setGeometry(paneRect);
  preview_->hide();

  // nothingSelected_ is read at click time, so the receiver learns whether the defaults view or an
  // entry view is shown.
  connect(change, &QPushButton::clicked, this, [this] { emit changeResizeClicked(nothingSelected_); });
  connect(sound, &QPushButton::clicked, this, &PropertiesPanel::changeSoundClicked);
  connect(image4_, &ClickLabel::released, this, &PropertiesPanel::positionClicked);
  connect(originX_, &ClickLabel::released, this, [this] { emit originClicked(0); });
  connect(originY_, &ClickLabel::released, this, [this] { emit originClicked(1); });
  connect(tiled_, &QRadioButton::clicked, this, [this] {
    if (!s_.env.loading) emit tilingClicked(true);
  });
  connect(single_, &QRadioButton::clicked, this, [this] {
    if (!s_.env.loading) emit tilingClicked(false);
  });
}

void PropertiesPanel::setOriginCaption(int index, const std::string& text) {
  (index == 0 ? originX_ : originY_)->setText(QString::fromStdString(text));
}

int PropertiesPanel::textWidth(const std::string& text) const {
  return label16_->fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

void PropertiesPanel::apply(const PanelView& v) {
  // The stored view is what showEntry falls back on for the sound text.
  view_ = v;
  setTitle(QString::fromStdString(v.frameCaption));
  std::string path = v.label16;
  // Only a path is shortened, measured with the label's font against the label's width.
  if (v.label16IsPath) path = ShortenPathToFit(path, label16_->width(), [this](const std::string& t) { return textWidth(t); });
  label16_->setText(QString::fromStdString(path));
  imageSize_->setText(QString::fromStdString(v.imageSize));
  label18_->setText(QString::fromStdString(v.label18));
  label19_->setText(QString::fromStdString(v.label19));
  label22_->setText(QString::fromStdString(v.label22));
  originX_->setText(QString::fromStdString(v.originX));
  originY_->setText(QString::fromStdString(v.originY));
  static constexpr Picture kFitPictures[] = {Picture::FitStatus1, Picture::FitStatus2, Picture::FitStatus3,
                                              Picture::FitStatus4, Picture::FitStatus5};
  // fitIcon 3 picks kFitPictures[2], FitStatus3; a value outside 1–5 leaves the icon empty.
  if (v.fitIcon >= 1 && v.fitIcon <= 5)
    image3_->setPixmap(DrawPicture(kFitPictures[v.fitIcon - 1], 16, 16, devicePixelRatioF()));
  else
    image3_->clear();
  image4_->setVisible(v.positionPicture);
  // The options are set with Loading raised, so their handlers do not act.
  const bool wasLoading = s_.env.loading;
  s_.env.loading = true;
  auto* group = tiled_->group();
  // Exclusivity is lifted so that both options can end up unchecked when the view shows neither
  // Tiled nor Single; an exclusive group would keep one checked.
  group->setExclusive(false);
  tiled_->setChecked(v.tiling == TilingShown::Tiled);
  single_->setChecked(v.tiling == TilingShown::Single);
  group->setExclusive(true);
  s_.env.loading = wasLoading;
  preview_->setVisible(v.preview);
  if (v.preview) preview_->raise();
}

void PropertiesPanel::showNothingSelected() {
  nothingSelected_ = true;
  // Draws from the queue header's defaults, with Exists passed for the file checks.
  apply(NothingSelectedView(s_.queue.header, s_.values, Exists));
}

void PropertiesPanel::showSeveral() {
  nothingSelected_ = false;
  apply(SeveralSelectedView());
}

void PropertiesPanel::showEntry(int slot) {
  queue::QueueState& q = s_.queue;
  // A busy file or a failed read returns before anything changes, so the panel keeps its last
  // view.
  if (q.fileBusy || !queue::ReadEntryRetry(q, s_.env.queueFilePath, slot)) return;
  imaging::Picbuf working, scratch;
  imaging::PrepareContext ctx{s_.env, q, s_.work, s_.values, working, scratch, {}, {}, 0, 0, {}};
  const FactsOutcome facts = RefreshEntryFacts(ctx, slot, s_.boxes, [](bool busy) {
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  });
  // Any outcome but Ready leaves the panel as it was.
  if (facts != FactsOutcome::Ready) return;
  nothingSelected_ = false;
  PanelView v;
  const FitShown fit = ShowFitTexts(v, q.entry, q.header, s_.env.screenWidthPx, s_.env.screenHeightPx);
  // The list row's fit icon is updated even when the picture cannot be drawn afterwards.
  emit fitStatusShown(slot, fit.status);
  if (auto sound = ShowSoundText(q.entry, q.header, s_.values, Exists)) v.label22 = *sound;
  else v.label22 = view_.label22;
  v.label16 = trimBlanks(q.entry.path);
  v.label16IsPath = true;
  v.imageSize = ImageSizeText(q.entry.width, q.entry.height, q.entry.colorDepth);
  v.preview = true;
  // The picture is read before apply(), and apply() runs even without one, so the texts update
  // while the preview keeps its old drawing.
  std::optional<imaging::Image> picture = PanelPicture(ctx);
  apply(v);
  if (!picture) return;
  const bool wasLoading = s_.env.loading;
  s_.env.loading = true;
  preview_->draw(ToQImage(*picture),
                 PanelDrawing(isSet(q.entry.tiled), q.entry.originX, q.entry.originY, fit.width, fit.height,
                              s_.env.screenWidthPx, s_.env.screenHeightPx, preview_->width(), preview_->height()),
                 ColorOfSetting(s_.values.backgroundColor));
  s_.env.loading = wasLoading;
}

}  // namespace lumadex::config::ui
