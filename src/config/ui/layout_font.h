// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The font of the configuration window and its dialogs. Their controls sit
// at fixed pixel places, drawn for a small interface font; the desktop's
// font is often larger and wider. The windows take the desktop's family at
// the largest size (never above the desktop's own) whose line height and
// average character width fit those places; where a text still needs more
// room, its window gives it more (the layout grows, it is never squeezed).
#pragma once

#include <QFont>

class QWidget;

namespace lumadex::config::ui {

// The design's font metrics, in device-independent pixels: the height of
// one line and the mean width of a character of ordinary text.
inline constexpr int kDesignLineHeight = 13;
inline constexpr double kDesignCharWidth = 6.0;

// The font for text laid out in the design's pixels, measured from
// `desktop` (the application's font): same family, style and weight, at the
// largest pixel size no larger than the desktop's whose metrics fit the
// design's; never below the smallest readable size.
QFont LayoutFont(const QFont& desktop);

// Gives a window of fixed pixel places the layout font; its controls take
// it from the window.
void UseLayoutFont(QWidget* window);

}  // namespace lumadex::config::ui
