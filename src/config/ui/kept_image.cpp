// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/kept_image.h"

namespace lumadex::config::ui {

// Backs the pixel drawings with a QImage in which each logical pixel is a ratio-by-ratio block of
// device pixels, with a ratio below 1 taken as 1. set() paints the whole block and ignores points
// outside the image. at() reads the block's top-left device pixel. The image carries the ratio so
// Qt draws it at logical size.
KeptImage::KeptImage(int width, int height, int ratio, QColor fill)
    : w_(width), h_(height), ratio_(ratio < 1 ? 1 : ratio), image_(width * ratio_, height * ratio_, QImage::Format_RGB32) {
  image_.setDevicePixelRatio(ratio_);
  image_.fill(fill);
}

void KeptImage::set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  const QRgb v = qRgb(c.r, c.g, c.b);
  // With ratio 2, logical pixel (3, 1) fills device columns 6–7 of device rows 2–3.
  for (int dy = 0; dy < ratio_; ++dy) {
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y * ratio_ + dy));
    for (int dx = 0; dx < ratio_; ++dx) row[x * ratio_ + dx] = v;
  }
}

Rgb KeptImage::at(int x, int y) const {
  const QRgb v = image_.pixel(x * ratio_, y * ratio_);
  return {static_cast<std::uint8_t>(qRed(v)), static_cast<std::uint8_t>(qGreen(v)), static_cast<std::uint8_t>(qBlue(v))};
}

Rgb ToRgb(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue())};
}

SystemColors SystemColorsFrom(const QPalette& p) {
  return {ToRgb(p.color(QPalette::Button)), ToRgb(p.color(QPalette::Light)), ToRgb(p.color(QPalette::Midlight)),
          ToRgb(p.color(QPalette::Dark)), ToRgb(p.color(QPalette::Shadow))};
}

}  // namespace lumadex::config::ui
