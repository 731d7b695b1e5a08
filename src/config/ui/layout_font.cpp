// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/layout_font.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QWidget>

namespace lumadex::config::ui {

namespace {

// Ordinary text of the windows, letters of both cases, digits and blanks,
// for the mean width of a character.
constexpr const char* kSample = "Mouse movement required to exit; Resize Images Larger Than 640 x 480";

// Below this the text is no longer comfortable to read.
constexpr int kSmallestPixelSize = 10;

bool Fits(const QFont& f) {
  const QFontMetricsF m(f);
  const QString sample = QString::fromLatin1(kSample);
  return m.height() <= kDesignLineHeight + 0.5 && m.horizontalAdvance(sample) / sample.size() <= kDesignCharWidth;
}

}  // namespace

QFont LayoutFont(const QFont& desktop) {
  QFont f = desktop;
  const int largest = QFontInfo(desktop).pixelSize();
  int size = std::max(largest, kSmallestPixelSize);
  for (; size > kSmallestPixelSize; --size) {
    f.setPixelSize(size);
    if (Fits(f)) break;
  }
  f.setPixelSize(size);
  return f;
}

void UseLayoutFont(QWidget* window) { window->setFont(LayoutFont(QApplication::font())); }

}  // namespace lumadex::config::ui
