// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Watches the windows that a hosted saver draws into (a preview's host, an
// XScreenSaver module's window) and says when one of them is destroyed, so
// that the process ends with its host instead of drawing on for nobody.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

namespace lumadex::platform {

class HostWatch : public QObject {
  Q_OBJECT
 public:
  // How often the windows are also looked for, in case a destroy event
  // never arrives (the window went before the watch began, or the display
  // connection broke).
  static constexpr int kLookMs = 500;

  // Watches `windows` on the display named by $DISPLAY, through a
  // connection of its own: each one's DestroyNotify, a BadWindow error on
  // it, or a look that finds it missing ends the watch with gone().
  explicit HostWatch(std::vector<std::uint32_t> windows, QObject* parent = nullptr);
  ~HostWatch() override;

  // Adds a window to the watch (the hosted window, once it exists).
  void watch(std::uint32_t window);

 signals:
  // Emitted once, from the event loop, when a watched window is gone or the
  // display cannot be reached.
  void gone();

 private:
  void select(std::uint32_t window);
  void readEvents();
  void look();
  void end();

  xcb_connection_t* c_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer lookTimer_;
  std::vector<std::uint32_t> windows_;
  bool ended_ = false;
};

}  // namespace lumadex::platform
