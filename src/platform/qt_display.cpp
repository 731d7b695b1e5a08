// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_display.h"

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

namespace lumadex::platform {

DisplayFacts QtDisplayInfo::facts() {
  QScreen* s = QGuiApplication::primaryScreen();
  // Without a primary screen there are no facts to give, so the caller gets an exception rather
  // than zeros.
  if (!s) throw std::runtime_error("no screen");
  DisplayFacts f;
  f.logicalDpiX = s->logicalDotsPerInchX();
  f.logicalDpiY = s->logicalDotsPerInchY();
  f.bitsPerPixel = s->depth();
  const double ratio = s->devicePixelRatio();
  // Geometry is in device-independent pixels; multiplying by the ratio and rounding gives device
  // pixels, e.g. 1280 at ratio 1.5 gives 1920.
  f.widthPx = static_cast<int>(s->geometry().width() * ratio + 0.5);
  f.heightPx = static_cast<int>(s->geometry().height() * ratio + 0.5);
  return f;
}

}  // namespace lumadex::platform
