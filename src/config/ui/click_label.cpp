// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/click_label.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace lumadex::config::ui {

namespace {

// Presents a ClickLabel to screen readers with the role the label reports, a press action and a
// name that falls back to what the label shows.
class ClickLabelAccessible : public QAccessibleWidget {
 public:
  explicit ClickLabelAccessible(ClickLabel* l) : QAccessibleWidget(l, l->accessibleRole()) {}
  QString text(QAccessible::Text t) const override {
    QString s = QAccessibleWidget::text(t);
    auto* l = static_cast<ClickLabel*>(widget());
    // With no accessible name set, the name falls back to the label's text, or to its tooltip when
    // the text is empty, so a picture-only label still gets a name.
    if (t == QAccessible::Name && s.isEmpty()) s = l->text().isEmpty() ? l->toolTip() : l->text();
    return s;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Always reported as focusable, which matches the Tab focus policy that setUp gives every
    // ClickLabel.
    s.focusable = true;
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // A press from a screen reader is ignored while the widget is disabled; otherwise it emits the
    // same signals as a mouse click.
    if (name == pressAction() && widget()->isEnabled()) static_cast<ClickLabel*>(widget())->click();
  }
};

// The factory Qt asks for each object's interface. Any other class name gets nullptr, so Qt falls
// back to its own interfaces.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* o) {
  if (className == QLatin1String("lumadex::config::ui::ClickLabel"))
    if (auto* l = qobject_cast<ClickLabel*>(o)) return new ClickLabelAccessible(l);
  return nullptr;
}

}  // namespace

void ClickLabel::setUp() {
  // The function-local static runs its lambda once per process, so the factory is installed with
  // the first ClickLabel only.
  static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
  (void)installed;
  setFocusPolicy(Qt::TabFocus);
}

void ClickLabel::keyPressEvent(QKeyEvent* e) {
  // Return, Enter and Space each give a full click; any other key goes on to QLabel.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
    click();
    return;
  }
  QLabel::keyPressEvent(e);
}

void ClickLabel::paintEvent(QPaintEvent* e) {
  QLabel::paintEvent(e);
  // The style's focus frame is drawn over the label only while it has focus.
  if (!hasFocus()) return;
  QPainter p(this);
  QStyleOptionFocusRect opt;
  opt.initFrom(this);
  opt.backgroundColor = palette().color(QPalette::Window);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
}

}  // namespace lumadex::config::ui
