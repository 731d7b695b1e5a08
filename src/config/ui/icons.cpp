// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace lumadex::config::ui {

namespace {

// One small palette for every picture, so they read as one set.
const QColor kInk(40, 48, 64);
const QColor kFrame(250, 250, 246);
const QColor kSky(86, 150, 220);
const QColor kHill(72, 160, 88);
const QColor kSun(244, 196, 48);
const QColor kAccent(220, 72, 56);
const QColor kMuted(150, 150, 150);

// Draws in a 24 x 24 design grid scaled to the pixmap.
class Canvas {
 public:
  // Scaling the painter by the logical size over 24 lets every drawing routine work in the 24 x 24
  // grid; for example, w = 48 gives a factor of 2, so grid point 12 lands at logical x 24. Because
  // the pixmap carries its device pixel ratio, the painter already works in logical units, and
  // this factor adds only the grid mapping.
  Canvas(QPixmap& pm, int w, int h) : p_(&pm) {
    p_.setRenderHint(QPainter::Antialiasing);
    p_.scale(w / 24.0, h / 24.0);
  }
  QPainter& p() { return p_; }

 private:
  QPainter p_;
};

// A framed landscape: the program's sign for "a picture".
void Photo(QPainter& p, QRectF r) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(kFrame);
  p.drawRoundedRect(r, 1.5, 1.5);
  // The inner area sits 2 grid units inside the frame on every side, so the framed border stays
  // visible around the sky.
  QRectF in = r.adjusted(2, 2, -2, -2);
  p.setPen(Qt::NoPen);
  p.setBrush(kSky);
  p.drawRect(in);
  p.setBrush(kSun);
  // The sun's centre sits 28% of the inner width in from the right and 30% of the height down.
  // Both radii are 13% of the width, so it stays a circle even when the rectangle is not square.
  p.drawEllipse(QPointF(in.right() - in.width() * 0.28, in.top() + in.height() * 0.3), in.width() * 0.13,
                in.width() * 0.13);
  // The path starts at the bottom left and rises to 70% of the height. Two quadratic curves make
  // two crests, and it drops to the bottom right. Closing the path lets the brush fill the whole
  // ground under the crests.
  QPainterPath hills;
  hills.moveTo(in.left(), in.bottom());
  hills.lineTo(in.left(), in.top() + in.height() * 0.7);
  hills.quadTo(in.left() + in.width() * 0.3, in.top() + in.height() * 0.35, in.left() + in.width() * 0.6,
               in.top() + in.height() * 0.72);
  hills.quadTo(in.left() + in.width() * 0.8, in.top() + in.height() * 0.55, in.right(), in.top() + in.height() * 0.68);
  hills.lineTo(in.right(), in.bottom());
  hills.closeSubpath();
  p.setBrush(kHill);
  p.drawPath(hills);
}

// The seven-point outline has a head spanning x 3 to 21 and a shaft from 8.5 to 15.5. The down
// arrow is the up arrow flipped top to bottom (y becomes 24 - y, so 3 becomes 21 and 13 becomes
// 11). An inactive arrow keeps its shape but uses the muted pen and a light grey fill.
void Arrow(QPainter& p, bool up, bool active) {
  QPainterPath a;
  if (up) {
    a.moveTo(12, 3);
    a.lineTo(21, 13);
    a.lineTo(15.5, 13);
    a.lineTo(15.5, 21);
    a.lineTo(8.5, 21);
    a.lineTo(8.5, 13);
    a.lineTo(3, 13);
  } else {
    a.moveTo(12, 21);
    a.lineTo(21, 11);
    a.lineTo(15.5, 11);
    a.lineTo(15.5, 3);
    a.lineTo(8.5, 3);
    a.lineTo(8.5, 11);
    a.lineTo(3, 11);
  }
  a.closeSubpath();
  p.setPen(QPen(active ? kInk : kMuted, 1.2));
  p.setBrush(active ? kSky : QColor(225, 225, 225));
  p.drawPath(a);
}

// A picture with a sign in its lower right corner telling how it is fitted.
void FitSign(QPainter& p, int status) {
  // The picture is kept to the upper left, leaving the lower right corner free for the sign.
  Photo(p, QRectF(2, 4, 16, 13));
  p.setPen(QPen(kInk, 1.6));
  p.setBrush(Qt::NoBrush);
  switch (status) {
    case 1:  // own size: an equals sign
      p.drawLine(QPointF(15, 17), QPointF(22, 17));
      p.drawLine(QPointF(15, 21), QPointF(22, 21));
      break;
    case 2:  // enlarged: plus
      p.drawLine(QPointF(18.5, 15), QPointF(18.5, 23));
      p.drawLine(QPointF(14.5, 19), QPointF(22.5, 19));
      break;
    case 3:  // reduced: minus
      p.drawLine(QPointF(14.5, 19), QPointF(22.5, 19));
      break;
    case 4:  // a fixed size: a small ruler
      p.drawRect(QRectF(13.5, 16.5, 9, 5));
      p.drawLine(QPointF(16.5, 16.5), QPointF(16.5, 19));
      p.drawLine(QPointF(19.5, 16.5), QPointF(19.5, 19));
      break;
    // Status 5 and any other value not listed above fall here.
    default:  // larger than the screen: a warning mark
      p.setPen(QPen(kAccent, 2));
      p.drawLine(QPointF(19, 14), QPointF(19, 19.5));
      p.drawPoint(QPointF(19, 22.5));
      break;
  }
}

}  // namespace

QPixmap DrawPicture(Picture pic, int width, int height, qreal ratio) {
  // The pixmap is sized in device pixels: width 24 at ratio 2 gives 48 x 48, while painting still
  // sees 24 logical units.
  QPixmap pm(qRound(width * ratio), qRound(height * ratio));
  pm.setDevicePixelRatio(ratio);
  // A transparent start means any part of the grid that is not drawn shows whatever lies behind
  // the picture.
  pm.fill(Qt::transparent);
  Canvas c(pm, width, height);
  QPainter& p = c.p();
  switch (pic) {
    case Picture::AddImage:
      Photo(p, QRectF(1.5, 5.5, 17, 14));
      p.setPen(QPen(kHill.darker(130), 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(19, 2.5), QPointF(19, 10.5));
      p.drawLine(QPointF(15, 6.5), QPointF(23, 6.5));
      break;
    case Picture::Sequential:
      for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(i == 0 ? kSky : kFrame);
        p.drawRoundedRect(QRectF(2.5 + i * 7, 7.5, 5, 9), 1, 1);
      }
      p.setPen(QPen(kAccent, 1.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(3, 20.5), QPointF(20, 20.5));
      p.drawLine(QPointF(17, 18), QPointF(20, 20.5));
      p.drawLine(QPointF(17, 23), QPointF(20, 20.5));
      break;
    case Picture::Random: {
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kFrame);
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
      p.setPen(Qt::NoPen);
      p.setBrush(kAccent);
      // Five dots are placed as on the five face of a die.
      const QPointF dots[] = {{8, 8}, {16, 8}, {12, 12}, {8, 16}, {16, 16}};
      for (QPointF d : dots) p.drawEllipse(d, 1.7, 1.7);
      break;
    }
    case Picture::Help:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kSky);
      p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
      p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      // Qt arc angles count in sixteenths of a degree. The arc starts at the left (180) and sweeps
      // 250 degrees clockwise to form the hook of a question mark, with a short stroke and a dot
      // below.
      p.drawArc(QRectF(8.5, 5.5, 7, 7), 180 * 16, -250 * 16);
      p.drawLine(QPointF(12, 12.7), QPointF(12, 14.2));
      p.drawPoint(QPointF(12, 18));
      break;
    case Picture::Queue:
      // The three pictures are drawn back to front, so each later one covers the lower left of the
      // one before.
      Photo(p, QRectF(7, 2, 15, 12));
      Photo(p, QRectF(4.5, 6, 15, 12));
      Photo(p, QRectF(2, 10, 15, 12));
      break;
    case Picture::Position:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kFrame);
      p.drawRect(QRectF(2.5, 2.5, 19, 19));
      p.setBrush(kSky);
      p.drawRect(QRectF(5.5, 5.5, 8, 6));
      p.setPen(QPen(kAccent, 1.4));
      p.drawLine(QPointF(5.5, 19), QPointF(5.5, 14.5));
      p.drawLine(QPointF(5.5, 14.5), QPointF(19, 14.5));
      break;
    case Picture::MoveUp:
      Arrow(p, true, true);
      break;
    case Picture::MoveUpInactive:
      Arrow(p, true, false);
      break;
    case Picture::MoveDown:
      Arrow(p, false, true);
      break;
    case Picture::MoveDownInactive:
      Arrow(p, false, false);
      break;
    case Picture::FitStatus1:
    case Picture::FitStatus2:
    case Picture::FitStatus3:
    case Picture::FitStatus4:
    case Picture::FitStatus5:
      // The offset from FitStatus1 plus one becomes FitSign's status, so FitStatus1 draws the
      // equals sign.
      FitSign(p, static_cast<int>(pic) - static_cast<int>(Picture::FitStatus1) + 1);
      break;
    case Picture::Window:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(QColor(192, 192, 192));
      p.drawRoundedRect(QRectF(1.5, 2.5, 21, 16), 1.5, 1.5);
      // The grey rounded rectangle acts as the monitor's bezel around the picture, and the two
      // rectangles below it form its stand.
      Photo(p, QRectF(3.5, 4.5, 17, 12));
      p.setBrush(QColor(192, 192, 192));
      p.drawRect(QRectF(8.5, 18.5, 7, 2));
      p.drawRect(QRectF(5.5, 20.5, 13, 2));
      break;
  }
  return pm;
}

QIcon WindowIcon() {
  QIcon icon;
  // Each size is drawn at ratio 1 into its own pixmap, so QIcon can pick the closest size rather
  // than scaling a single image.
  for (int s : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawPicture(Picture::Window, s, s, 1.0));
  return icon;
}

}  // namespace lumadex::config::ui
