// SPDX-License-Identifier: GPL-3.0-or-later
// Finds text that a window does not show in full: every visible control's
// text measured with its font against the room its style gives it (word
// wrap counted), a control that reaches outside its parent, and the texts of
// two neighbours that overlap.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>

#include <optional>
#include <string>
#include <vector>

namespace lumadex::config::ui::fixture {

// One finding: which control, and why its text is not shown in full.
struct Misfit {
  std::string control;  // object name and text
  std::string why;
};

// Uses the object name, or the class name when the control has none, followed by the text in
// quotes; empty text gives "".
inline std::string Describe(const QWidget* w, const QString& text) {
  return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName()).toStdString() +
         " \"" + text.toStdString() + "\"";
}

// Width and height joined by "x", for example "120x16".
inline std::string SizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// The text of a control and where it is drawn, in the control's own
// coordinates; `need` is what the text takes, `room` what it is given.
struct TextPlace {
  QString text;
  QRect room;
  QRect need;
  QRect occupied;  // what neighbours must leave free (indicator and text)
};

// "&&" is parked as character 0x1 so that removing single ampersands spares it, then restored as
// one "&"; "Save && &Quit" becomes "Save & Quit".
inline QString WithoutMnemonic(QString t) {
  t.replace("&&", QString(QChar(0x1)));
  t.remove('&');
  t.replace(QChar(0x1), "&");
  return t;
}

// Labels with no text or with a pixmap are skipped. The room is the contents rectangle less the
// margin on every side, less the indent on each aligned side. A negative indent on a framed label
// counts as half the width of 'x'.
inline std::optional<TextPlace> PlaceOfLabel(const QLabel* l) {
  if (l->text().isEmpty() || !l->pixmap().isNull()) return std::nullopt;
  const QFontMetrics fm(l->font());
  QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  int indent = l->indent();
  if (indent < 0 && l->frameWidth() > 0) indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
  if (indent > 0) {
    const Qt::Alignment a = l->alignment();
    if (a & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (a & Qt::AlignRight) room.setRight(room.right() - indent);
    if (a & Qt::AlignTop) room.setTop(room.top() + indent);
    if (a & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  // Rich text is measured by laying it out in a QTextDocument with no margin, fixed to the room's
  // width only when wrapping. Plain text uses the label's own alignment and wrap flags; with a
  // buddy, the mnemonic "&" is not counted.
  const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
  QRect need;
  if (rich) {
    QTextDocument doc;
    doc.setDefaultFont(l->font());
    doc.setDocumentMargin(0);
    doc.setHtml(l->text());
    if (l->wordWrap()) doc.setTextWidth(room.width());
    need = QRect(room.topLeft(), doc.size().toSize());
  } else {
    int flags = static_cast<int>(l->alignment());
    if (l->wordWrap()) flags |= Qt::TextWordWrap;
    if (l->buddy()) flags |= Qt::TextShowMnemonic;
    need = fm.boundingRect(room, flags, l->buddy() ? l->text() : l->text());
  }
  return TextPlace{l->text(), room, need, need};
}

// Only check boxes, radio buttons and push buttons are measured; other buttons give nothing. The
// room is the style's contents rectangle for that kind of button, and an icon adds its width plus
// 4 px to the need.
inline std::optional<TextPlace> PlaceOfButton(const QAbstractButton* b) {
  if (b->text().isEmpty()) return std::nullopt;
  const QFontMetrics fm(b->font());
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(b)) contents = QStyle::SE_CheckBoxContents;
  else if (qobject_cast<const QRadioButton*>(b)) contents = QStyle::SE_RadioButtonContents;
  else if (!qobject_cast<const QPushButton*>(b)) return std::nullopt;
  const QRect room = b->style()->subElementRect(contents, &opt, b);
  const Qt::Alignment a = contents == QStyle::SE_PushButtonContents ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
  QRect need = fm.boundingRect(room, static_cast<int>(a) | Qt::TextShowMnemonic, b->text());
  if (!b->icon().isNull()) need.setWidth(need.width() + b->iconSize().width() + 4);
  // A check box or radio button occupies from x 0, so its indicator counts as well as its text; a
  // push button occupies its whole rectangle.
  QRect occupied = need;
  if (contents != QStyle::SE_PushButtonContents) occupied.setLeft(0);
  else occupied = b->rect();
  return TextPlace{b->text(), room, need, occupied};
}

// Measures displayText, the text as shown, in a room 2 px narrower on each side than the style's
// contents rectangle; the text reported is text(), and the whole edit is occupied.
inline std::optional<TextPlace> PlaceOfLineEdit(const QLineEdit* e) {
  const QFontMetrics fm(e->font());
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).adjusted(2, 0, -2, 0);
  QRect need(room.topLeft(), QSize(fm.horizontalAdvance(e->displayText()), fm.height()));
  return TextPlace{e->text(), room, need, e->rect()};
}

// The current text's width is measured against the style's edit-field area.
inline std::optional<TextPlace> PlaceOfCombo(const QComboBox* c) {
  const QFontMetrics fm(c->font());
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.editable = c->isEditable();
  opt.frame = c->hasFrame();
  const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
  QRect need(room.topLeft(), QSize(fm.horizontalAdvance(c->currentText()), fm.height()));
  return TextPlace{c->currentText(), room, need, c->rect()};
}

// The need ignores mnemonic ampersands; occupied is left null, so group boxes never enter the
// overlap checks.
inline std::optional<TextPlace> PlaceOfGroupBox(const QGroupBox* g) {
  if (g->title().isEmpty()) return std::nullopt;
  const QFontMetrics fm(g->font());
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  opt.textAlignment = g->alignment();
  const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  // The label's room ends where the frame does.
  const QRect room(label.left(), label.top(), g->width() - label.left() - 4, label.height());
  const QRect need(label.topLeft(), QSize(fm.horizontalAdvance(WithoutMnemonic(g->title())), fm.height()));
  return TextPlace{g->title(), room, need, QRect()};
}

// Label is tried first, so a QLabel is never measured as anything else; any other class gives
// nothing.
inline std::optional<TextPlace> PlaceOfText(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return PlaceOfLabel(l);
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return PlaceOfButton(b);
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return PlaceOfLineEdit(e);
  if (auto* c = qobject_cast<const QComboBox*>(w)) return PlaceOfCombo(c);
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return PlaceOfGroupBox(g);
  return std::nullopt;
}

// Controls whose text their own class lays out and scrolls or elides by
// design (item views, tab bars, the menu bar, a combo box's line edit).
inline bool LaysOutItsOwnText(const QWidget* w) {
  // Walks from the control up through its parents, stopping at the first window above it. A combo
  // box counts only as an ancestor, so the combo itself is still checked but its line edit is not.
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (p->isWindow() && p != w) break;
    if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QMenuBar*>(p) ||
        qobject_cast<const QTabBar*>(p))
      return true;
    if (p != w && qobject_cast<const QComboBox*>(p)) return true;
  }
  return false;
}

// Every misfit of the window's visible controls.
inline std::vector<Misfit> Misfits(QWidget* window) {
  // Three checks run per control: the need must fit the room, the need must lie inside the parent,
  // and no two siblings may occupy overlapping areas. Hidden controls, top-level windows and
  // controls that lay out their own text are skipped.
  std::vector<Misfit> out;
  struct Placed {
    const QWidget* w;
    QRect occupied;  // in the parent's coordinates
  };
  std::map<const QWidget*, std::vector<Placed>> byParent;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || w->isWindow() || LaysOutItsOwnText(w)) continue;
    const std::optional<TextPlace> t = PlaceOfText(w);
    if (!t) continue;
    const std::string name = Describe(w, t->text);
    // The containment test also catches text that is small enough but starts outside the room.
    if (t->need.width() > t->room.width() || t->need.height() > t->room.height() || !t->room.contains(t->need))
      out.push_back({name, "needs " + SizeText(t->need.size()) + ", has " + SizeText(t->room.size())});
    // The part with text must lie inside the parent, or the parent clips it.
    const QWidget* parent = w->parentWidget();
    // Moved by the control's position into the parent's coordinates.
    const QRect inParent = t->need.translated(w->pos());
    if (parent && !parent->rect().contains(inParent))
      out.push_back({name, "reaches outside " + Describe(parent, {})});
    if (parent && !t->occupied.isNull()) byParent[parent].push_back({w, t->occupied.translated(w->pos())});
  }
  // Every pair of siblings under one parent is compared once (i < j). PlaceOfText always has a
  // value here, because only controls with a place were collected.
  for (const auto& [parent, placed] : byParent)
    for (size_t i = 0; i < placed.size(); ++i)
      for (size_t j = i + 1; j < placed.size(); ++j)
        if (placed[i].occupied.intersects(placed[j].occupied))
          out.push_back({Describe(placed[i].w, PlaceOfText(placed[i].w)->text),
                         "overlaps " + Describe(placed[j].w, PlaceOfText(placed[j].w)->text)});
  return out;
}

}  // namespace lumadex::config::ui::fixture
