// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A kept image that the pixel drawings go to: one logical pixel is a block
// of device pixels, so the drawings stay sharp on dense screens. The system
// colours come from the application palette.
#pragma once

#include <QImage>
#include <QPalette>

#include "config/drawing.h"

namespace lumadex::config::ui {

class KeptImage : public PixelSurface {
 public:
  // An image of `width` x `height` logical pixels at a whole device ratio.
  KeptImage(int width, int height, int ratio, QColor fill);
  int width() const override { return w_; }
  int height() const override { return h_; }
  void set(int x, int y, Rgb c) override;
  const QImage& image() const { return image_; }
  // The logical pixel's colour (its top-left device pixel).
  Rgb at(int x, int y) const;

 private:
  int w_, h_, ratio_;
  QImage image_;
};

SystemColors SystemColorsFrom(const QPalette& palette);
Rgb ToRgb(const QColor& c);

}  // namespace lumadex::config::ui
