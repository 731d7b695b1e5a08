// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/settings_page_widgets.h"

#include <QLabel>
#include <QRadioButton>

#include "config/layout.h"
#include "config/ui/click_label.h"

namespace lumadex::config::ui {

namespace {

using layout::Box;

// Like At in the resize dialogs, but it takes a layout Box.
template <typename W>
W* Place(W* w, const char* name, Box b) {
  w->setObjectName(name);
  w->setGeometry(b.x, b.y, b.w, b.h);
  return w;
}

// The id given here is what idClicked reports and what apply() looks up with button(). Ids do not
// follow screen order.
QRadioButton* Option(QWidget* parent, QButtonGroup& group, int index, const char* caption, const char* name, Box b) {
  auto* r = Place(new QRadioButton(caption, parent), name, b);
  group.addButton(r, index);
  return r;
}

// A sunken line across a page.
void Separator(QWidget* parent, int x0, int x1, int y) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(x0, y - 1, x1 - x0, 2);
}

}  // namespace

// All pages share the kPage rectangle and start hidden; a page appears only when something shows
// it.
void SetUpPageFrame(QFrame* page, const char* name) {
  page->setObjectName(name);
  page->setFrameShape(QFrame::StyledPanel);
  page->setFrameShadow(QFrame::Raised);
  page->setGeometry(layout::kPage.x, layout::kPage.y, layout::kPage.w, layout::kPage.h);
  page->hide();
}

EntryPage::EntryPage(QWidget* parent, SettingsHandlers& h) : QFrame(parent) {
  SetUpPageFrame(this, "entryPage");
  // The controls below are placed relative to this inner frame.
  auto* inner = Place(new QFrame(this), "entryInner",
                      {layout::kEntryInner.x, layout::kEntryInner.y, layout::kEntryInner.w, layout::kEntryInner.h});
  // Timer: "On" above "Off - Fixed image", the seconds box to their right.
  Place(new QLabel("Timer", inner), "timerLabel", {0, 9, 50, 18});
  Option(inner, timer_, 0, "On", "timerOn", {55, 0, 150, 18});
  Option(inner, timer_, 1, "Off - Fixed image", "timerOff", {55, 18, 150, 18});
  seconds_ = Place(new QLineEdit(inner), "seconds", {185, 8, 50, 20});
  seconds_->setAlignment(Qt::AlignRight);
  seconds_->setAccessibleName("Seconds between changes");
  Place(new QLabel("Seconds between changes", inner), "secondsLabel", {242, 9, 200, 18});
  Separator(inner, 0, layout::kEntryInner.w, 41);
  // Background: the label above "Desktop color" (left) and "Black" (right).
  Place(new QLabel("Background Color ", inner), "backgroundLabel", {0, 44, 200, 18});
  // Desktop color, on the left, has id 1 and Black has id 0. apply()'s backgroundIndex uses these
  // ids, not the screen order.
  Option(inner, background_, 1, "Desktop color", "backgroundDesktop", {55, 62, 150, 18});
  Option(inner, background_, 0, "Black", "backgroundBlack", {185, 62, 150, 18});
  Separator(inner, 0, layout::kEntryInner.w, 85);
  // Startup image: "None", "Next Image", "Current Wallpaper", left to right.
  Place(new QLabel("Startup Image ", inner), "enterImageLabel", {0, 88, 200, 18});
  // None has id 0, Next Image id 2 and Current Wallpaper id 1.
  Option(inner, enterImage_, 0, "None", "enterImageNone", {55, 106, 150, 18});
  Option(inner, enterImage_, 2, "Next Image", "enterImageNext", {185, 106, 110, 18});
  Option(inner, enterImage_, 1, "Current Wallpaper", "enterImageCurrent", {305, 106, 150, 18});
  Separator(inner, 0, layout::kEntryInner.w, 129);
  // "Stop Changing After", the minutes box and "Minutes" on one line.
  stopChanging_ = Place(new QCheckBox("Stop Changing After", inner), "stopChanging", {0, 135, 180, 20});
  minutes_ = Place(new QLineEdit(inner), "minutes", {185, 135, 50, 20});
  minutes_->setAlignment(Qt::AlignRight);
  minutes_->setAccessibleName("Minutes");
  Place(new QLabel("Minutes", inner), "minutesLabel", {242, 136, 100, 18});

  // The handlers are held by reference and must outlive the page. Option and check-box clicks
  // reach them only from the user, while textChanged also fires when apply() sets the box texts.
  connect(&timer_, &QButtonGroup::idClicked, this, [&h](int i) { h.timerClicked(i); });
  connect(&background_, &QButtonGroup::idClicked, this, [&h](int i) { h.backgroundClicked(i); });
  connect(&enterImage_, &QButtonGroup::idClicked, this, [&h](int i) { h.enterImageClicked(i); });
  connect(stopChanging_, &QCheckBox::clicked, this, [&h](bool on) { h.stopChangingClicked(on); });
  connect(seconds_, &QLineEdit::textChanged, this, [&h](const QString& t) { h.secondsChanged(t.toStdString()); });
  connect(minutes_, &QLineEdit::textChanged, this, [&h](const QString& t) { h.minutesChanged(t.toStdString()); });
}

// The indexes must be ids given above: timer 0–1, background 0–1, startup image 0–2. Setting a
// check state here emits no click, so the handlers only see the two texts.
void EntryPage::apply(const PageControls& c) {
  timer_.button(c.timerIndex)->setChecked(true);
  background_.button(c.backgroundIndex)->setChecked(true);
  enterImage_.button(c.enterImageIndex)->setChecked(true);
  seconds_->setText(QString::fromStdString(c.seconds));
  stopChanging_->setChecked(c.stopChanging);
  minutes_->setText(QString::fromStdString(c.minutes));
}

ExitPage::ExitPage(QWidget* parent, SettingsHandlers& h) : QFrame(parent) {
  SetUpPageFrame(this, "exitPage");
  auto* label = Place(new QLabel("Mouse movement required to exit", this), "mouseLabel", layout::kMouseLabel);
  label->setAlignment(Qt::AlignCenter);
  Place(new QLabel("Sensitive", this), "sensitiveLabel", layout::kSensitive);
  auto* right = Place(new QLabel("Not Sensitive", this), "notSensitiveLabel", layout::kNotSensitive);
  right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  slider_ = Place(new QSlider(Qt::Horizontal, this), "mouseSensitivity", layout::kSlider);
  // Arrow keys move the slider by 1 and Page Up/Down by 5, within kSliderMin..kSliderMax.
  slider_->setRange(kSliderMin, kSliderMax);
  slider_->setAccessibleName("Mouse movement required to exit");
  slider_->setAccessibleDescription("From sensitive at the left to not sensitive at the right");
  slider_->setSingleStep(1);
  slider_->setPageStep(5);
  slider_->setTickPosition(QSlider::TicksBelow);
  Separator(this, layout::kExitLineX0, layout::kExitLineX1, layout::kExitLineY);
  wallpaper_ = Place(new QCheckBox("Make wallpaper from last screen saver image", this), "setWallpaper",
                     layout::kWallpaperBox);
  // The value is stored when the user lets go of the slider or moves it
  // with the keys, not at every step of a drag.
  connect(slider_, &QSlider::sliderReleased, this, [this, &h] { h.sliderClicked(slider_->value()); });
  // During a drag the slider is down, so the steps are skipped and the release handler stores the
  // final value. Keys, the wheel and apply()'s setValue change the value with the slider up, so
  // those changes reach the handler here.
  connect(slider_, &QSlider::valueChanged, this, [this, &h](int v) {
    if (!slider_->isSliderDown()) h.sliderClicked(v);
  });
  slideshowKeys_ = Place(new QCheckBox("Arrow keys step through pictures", this), "slideshowKeys",
                         layout::kSlideshowKeysBox);
  connect(wallpaper_, &QCheckBox::clicked, this, [&h](bool on) { h.setWallpaperClicked(on); });
  connect(slideshowKeys_, &QCheckBox::clicked, this, [&h](bool on) { h.slideshowKeysClicked(on); });
}

void ExitPage::apply(const PageControls& c) {
  slider_->setValue(c.slider);
  wallpaper_->setChecked(c.setWallpaper);
  slideshowKeys_->setChecked(c.slideshowKeys);
}

EffectsPage::EffectsPage(QWidget* parent, SettingsHandlers& h) : QFrame(parent) {
  SetUpPageFrame(this, "effectsPage");
  Place(new QLabel("Choose Transition effects from the list below:", this), "effectsLabel", layout::kEffectsLabel);
  // The boxes and captions are numbered from 1; slot 0 of each array is unused.
  for (int i = 1; i <= kEffectBoxes; ++i) {
    auto* box = new QCheckBox(kEffectCaptions[static_cast<size_t>(i)], this);
    const layout::Box b = layout::EffectBox(i);
    box->setObjectName(QString("effect%1").arg(i));
    box->setGeometry(b.x, b.y, b.w, b.h);
    // Any box click sends the state of every box, not just the one clicked.
    connect(box, &QCheckBox::clicked, this, [this, &h] { h.effectClicked(checked()); });
    effects_[static_cast<size_t>(i)] = box;
  }
  commonPalette_ = Place(new QCheckBox("Use Common 256-Color Palette", this), "commonPalette", layout::kCommonPalette);
  // The palette box starts hidden; apply() shows it only when the controls ask for it.
  commonPalette_->hide();
  // A two-line check box: the caption wraps in a label beside the box.
  animate_ = Place(new QCheckBox(this), "animatePreview", {layout::kAnimatePreview.x, layout::kAnimatePreview.y, 20,
                                                          layout::kAnimatePreview.h});
  animate_->setAccessibleName("Animate Preview Windows");
  auto* caption = Place(new ClickLabel("Animate Preview Windows", this), "animatePreviewLabel",
                        {layout::kAnimatePreview.x + 20, layout::kAnimatePreview.y, layout::kAnimatePreview.w - 20,
                         layout::kAnimatePreview.h});
  caption->setWordWrap(true);
  connect(caption, &ClickLabel::released, animate_, &QCheckBox::click);
  connect(commonPalette_, &QCheckBox::clicked, this, [&h](bool on) { h.commonPaletteClicked(on); });
  connect(animate_, &QCheckBox::clicked, this, [&h](bool on) { h.animatePreviewClicked(on); });
  everyMonitor_ = Place(new QCheckBox("Show pictures on every monitor", this), "everyMonitor", layout::kEveryMonitorBox);
  connect(everyMonitor_, &QCheckBox::clicked, this, [&h](bool on) { h.everyMonitorClicked(on); });
}

// Slot 0 stays false.
std::array<bool, kEffectBoxes + 1> EffectsPage::checked() const {
  std::array<bool, kEffectBoxes + 1> out{};
  for (int i = 1; i <= kEffectBoxes; ++i) out[static_cast<size_t>(i)] = effects_[static_cast<size_t>(i)]->isChecked();
  return out;
}

// setChecked emits no clicked, so applying controls never calls the handlers. While the palette
// box is hidden, its check state keeps whatever it had.
void EffectsPage::apply(const PageControls& c) {
  for (int i = 1; i <= kEffectBoxes; ++i)
    effects_[static_cast<size_t>(i)]->setChecked(c.effects[static_cast<size_t>(i)]);
  commonPalette_->setVisible(c.showCommonPalette);
  if (c.showCommonPalette) commonPalette_->setChecked(c.commonPalette);
  animate_->setChecked(c.animatePreview);
  everyMonitor_->setChecked(c.everyMonitor);
}

}  // namespace lumadex::config::ui
