// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The saver drawn inside a window that belongs to someone else: the little
// monitor of a display-settings dialog ("/P") or the configuration window's
// pane ("/W"). Every 5 seconds the next picture comes, from the entries'
// thumbnails, with the same transitions; silently. It ends when the host
// window goes away.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "imaging/picbuf.h"
#include "imaging/work_flags.h"
#include "platform/dialogs.h"
#include "platform/host_watch.h"
#include "platform/registry.h"
#include "qvolib32/transition.h"
#include "saver/paint_plan.h"
#include "saver/session_state.h"

namespace lumadex::saver {

class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  PreviewWindow(SessionState state, const platform::Registry& registry, platform::Dialogs& boxes,
                std::string profilePath);

  // Attaches to the host window, paints the backdrop and the first picture,
  // and starts the cycle. False when the host window does not exist, or
  // went while the first picture was prepared.
  bool start();

  static constexpr int kCycleMs = 5000;
  static constexpr int kBusyCycleMs = 60000;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void cycle();
  Int16 chooseNextImage();
  // The current wallpaper as the first picture, shrunk to the preview; false
  // when it cannot be loaded.
  bool loadWallpaper();
  void paintImage();
  void frameStep();
  bool hostExists() const;
  void end();

  SessionState state_;
  const platform::Registry& registry_;
  platform::Dialogs& boxes_;
  std::string profilePath_;
  imaging::ImageWorkFlags work_;
  imaging::Picbuf working_, scratch_;
  QImage target_;      // in the display's pixels
  qreal ratio_ = 1.0;  // display pixels per logical pixel
  qvo::Transition transition_;
  PaintPlan plan_;
  UnitRandom random_;
  QTimer cycleTimer_, frameTimer_;
  std::unique_ptr<platform::HostWatch> hostWatch_;  // the host and this window in it
  bool choosing_ = false;
  bool painting_ = false;
  bool ended_ = false;  // the host went; the event loop, once it runs, ends
  std::uint32_t seed_ = 1;
};

}  // namespace lumadex::saver
