// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The saver window's monitors: which screens show pictures, where each one
// lies in the window, and following them as they come, go or change size.
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "saver/monitor_order.h"
#include "saver/ui/colors.h"
#include "saver/ui/saver_window.h"

namespace lumadex::saver {

void SaverWindow::layoutMonitors() {
  const Environment& env = session_.state().env;
  const settings::SettingsValues& s = session_.settings();
  std::vector<std::unique_ptr<Monitor>> old = std::move(monitors_);
  monitors_.clear();
  // A monitor that is still there keeps what it shows; a new one starts
  // from the backdrop (the background colour once the session runs) and
  // gets a picture at the next change.
  auto add = [&](QRect area, QScreen* screen, bool backdrop) {
    for (auto& m : old) {
      if (m && m->area == area) {
        monitors_.push_back(std::move(m));
        return;
      }
    }
    auto m = std::make_unique<Monitor>();
    m->area = area;
    m->ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(area.size()) * m->ratio).toSize();
    m->work.width = pixels.width();
    m->work.height = pixels.height();
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    m->shared = platform::SharedImage::Create(x11 ? x11->connection() : nullptr, pixels.width(), pixels.height());
    if (m->shared) {
      m->target = QImage(m->shared->bits(), pixels.width(), pixels.height(),
                         static_cast<qsizetype>(m->shared->stride()), QImage::Format_RGB32);
    } else {
      m->target = QImage(pixels, QImage::Format_RGB32);
    }
    m->target.setDevicePixelRatio(m->ratio);
    // The backdrop covers the whole kept image itself; a fill before it
    // would write a screen's worth of memory twice (4K: 33 MB) before the
    // window shows.
    if (backdrop) {
      paintBackdrop(*m, screen);
    } else {
      m->target.fill(ColorOfValue(s.backgroundColor));
    }
    monitors_.push_back(std::move(m));
  };
  const bool first = old.empty();
  if (session_.kind() == SessionKind::Module) {
    // The host's window is the whole screen of this copy.
    add(QRect(QPoint(0, 0), size()), nullptr, first);
    return;
  }
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  QRect all;
  for (QScreen* sc : screens) all = all.united(sc->geometry());
  if (all.isEmpty()) all = primary ? primary->geometry() : QRect(0, 0, env.screenWidthPx, env.screenHeightPx);
  // The guard's cover window lies on the root window's origin; this window
  // covers the whole desktop itself.
  QPoint origin = all.topLeft();
  if (session_.kind() == SessionKind::Guarded) {
    origin = QPoint(0, 0);
    setGeometry(QRect(QPoint(0, 0), QSize(all.right() + 1, all.bottom() + 1)));
  } else {
    setGeometry(all);
  }
  std::vector<ScreenPlace> places;
  for (QScreen* sc : screens) places.push_back({sc->geometry().x(), sc->geometry().y()});
  std::vector<int> order =
      MonitorOrder(places, static_cast<int>(screens.indexOf(primary)), isSet(s.picturesOnEveryMonitor));
  if (order.empty()) {
    add(QRect(QPoint(0, 0), QSize(env.screenWidthPx, env.screenHeightPx)), nullptr, first);
    return;
  }
  for (int i : order) {
    QScreen* sc = screens.at(i);
    add(sc->geometry().translated(-origin), sc, first);
  }
}

void SaverWindow::watchScreens() {
  if (session_.kind() == SessionKind::Module) return;
  // Monitors that come, go or change size while the saver runs: the window
  // covers the new layout, and a new monitor gets pictures at the next change.
  auto changed = [this] { session_.monitorsChanged(); };
  auto follow = [this, changed](QScreen* sc) {
    connect(sc, &QScreen::geometryChanged, this, changed);
  };
  for (QScreen* sc : QGuiApplication::screens()) follow(sc);
  connect(qApp, &QGuiApplication::screenAdded, this, [follow, changed](QScreen* sc) {
    follow(sc);
    changed();
  });
  // A screen being removed is still listed while the signal runs.
  connect(qApp, &QGuiApplication::screenRemoved, this, [this, changed] { QTimer::singleShot(0, this, changed); });
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed);
}

void SaverWindow::paintBackdrop(Monitor& m, QScreen* screen) {
  const settings::SettingsValues& s = session_.state().settings;
  if (s.effectCount != 0 && s.enterImage != 0 && screen) {
    // The first transition starts from a picture of the desktop as it was.
    QPixmap desktop = screen->grabWindow(0);
    if (!desktop.isNull()) {
      QPainter painter(&m.target);
      painter.drawPixmap(QRect(QPoint(0, 0), m.area.size()), desktop);
      return;
    }
  }
  m.target.fill(ColorOfValue(s.backgroundColor));
}

}  // namespace lumadex::saver
