// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/tab_strip.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

#include "config/layout.h"

namespace lumadex::config::ui {

namespace {
// Rounds the device pixel ratio up to a whole number, so 1.0 gives 1 and 1.25 gives 2. The kept
// image is drawn at that integer scale.
int WholeRatio(const QWidget* w) { return static_cast<int>(std::ceil(w->devicePixelRatioF())); }
}  // namespace

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("tabStrip");
  setFixedSize(layout::kTabStrip.w, layout::kTabStrip.h);
  for (int i = 0; i < kPageCount; ++i) {
    auto* label = new ClickLabel(kTabCaptions[static_cast<size_t>(i)], this);
    label->setObjectName(QString("tab%1").arg(i));
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleRole(QAccessible::PageTab);
    // places_ records each label's left and top, and draw() later moves the labels to whatever it
    // holds.
    places_[static_cast<size_t>(i)] = {layout::TabLabelLeft(i), layout::kTabLabelTop};
    label->setGeometry(places_[static_cast<size_t>(i)].left, layout::kTabLabelTop, layout::kTabLabelWidth,
                       layout::kTabLabelHeight);
    connect(label, &ClickLabel::released, this, [this, i] { emit tabClicked(i); });
    captions_[static_cast<size_t>(i)] = label;
  }
}

void TabStrip::draw(int selected) {
  selected_ = selected;
  // Saves the places before DrawTabStrip gets them as a writable array. The labels are then moved
  // to the places it leaves.
  placesBefore_ = places_;
  const QPalette pal = palette();
  // The image is created once, with the button colour of the palette at that moment. Only a
  // palette change discards it.
  if (!image_) image_ = std::make_unique<KeptImage>(width(), height(), WholeRatio(this), pal.color(QPalette::Button));
  DrawTabStrip(*image_, SystemColorsFrom(pal), places_.data(), kPageCount, selected);
  for (int i = 0; i < kPageCount; ++i) {
    ClickLabel* c = captions_[static_cast<size_t>(i)];
    c->move(places_[static_cast<size_t>(i)].left, places_[static_cast<size_t>(i)].top);
    c->update();
  }
  update();
}

void TabStrip::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Nothing happens before the first draw, since selected_ is still below zero. After that, the
  // image is dropped and the places are restored so the redraw in the new colours starts from the
  // same positions as the last one.
  if (e->type() != QEvent::PaletteChange || selected_ < 0) return;
  image_.reset();
  places_ = placesBefore_;
  draw(selected_);
}

void TabStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Until the first draw, the strip is filled with the palette's button colour.
  if (image_)
    p.drawImage(QPoint(0, 0), image_->image());
  else
    p.fillRect(rect(), palette().color(QPalette::Button));
}

}  // namespace lumadex::config::ui
