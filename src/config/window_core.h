// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The configuration window's rules without its widgets: loading, painting
// and page switching, the companion watch, closing and tear-down. The Qt
// window implements ConfigView and forwards its events here; tests drive
// this class with a recording view and no display.
#pragma once

#include <string>

#include "common/environment.h"
#include "config/close_rules.h"
#include "config/companion_lock.h"
#include "config/settings_pages.h"
#include "config/window_state.h"
#include "imaging/work_flags.h"
#include "platform/registry.h"
#include "queue/state.h"
#include "settings/settings.h"

namespace lumadex::config {

// What the window does when the rules say so.
class ConfigView {
 public:
  virtual ~ConfigView() = default;
  // Makes the frame of `page` the only visible page frame.
  virtual void showPage(Int16 page) = 0;
  // The companion note shown in its normal colour with the properties frame
  // and the add-image picture hidden (true), or the reverse (false).
  virtual void showCompanionState(bool lockHolds) = 0;
  // The note's text in the highlight-text colour, until the next watch tick.
  virtual void flashCompanionNote() = 0;
  // The image properties panel shows the queue defaults again.
  virtual void refreshPropertiesPanel() = 0;
  // Draws the tab strip with `selected` raised.
  virtual void drawTabStrip(Int16 selected) = 0;
  // The one-time work of the first paint: the monitor and the toolbar edges
  // drawn, the pane preview started, the window shown.
  virtual void firstPaint() = 0;
  // Fills the queue list from the queue file.
  virtual void fillQueueList() = 0;
  // Clears the queue list's selection.
  virtual void clearSelection() = 0;
  // Starts the one-shot close retry timer.
  virtual void startCloseTimer() = 0;
  // Tear-down: closes the message window and the help viewer, stops
  // accepting dropped files.
  virtual void closeCompanions() = 0;
};

struct ConfigContext {
  const platform::Registry& registry;
  Environment& env;
  settings::SettingsValues& values;
  queue::QueueState& queue;
  imaging::ImageWorkFlags& work;
  CloseTries& closeTries;
  WindowTitled windowTitled;
  std::string profilePath;
};

class ConfigWindowCore {
 public:
  ConfigWindowCore(ConfigContext& ctx, ConfigView& view);

  // Reads "SCPropertyPage" into the page shown; a value outside 0..3 opens
  // "Entry". Runs with Loading raised, as the window's load does.
  void loadPropertyPage();

  // The paint rules: nothing while Loading or while the pages are drawn;
  // otherwise the page frame, the companion state, the properties panel,
  // the tab strip, the first paint's one-time work, and the queue list the
  // first time the "Images" page shows.
  void paint();

  // A click on tab `index`: the shown tab changes nothing; another switches
  // the page, clears the selection and paints at once.
  void tabClicked(Int16 index);

  // Timer1, every second: the note, the properties frame and the add-image
  // picture follow the companion lock.
  void companionTick();

  // The test that a locked command makes first: true when the lock holds,
  // and then the note flashes and the command must do nothing else.
  bool companionRefuses();

  // A close request (OK, Exit, the window's close box, Timer2). True when
  // the window may close; false when the close is cancelled (and retried
  // by the timer when image work is under way).
  bool closeRequested(bool changeUnderway = false);

  // Tear-down, once the close goes on: companions closed, image work told to
  // give up, the page shown kept in "SCPropertyPage".
  void tearDown();

  const WindowState& state() const { return state_; }
  WindowState& state() { return state_; }
  bool companionHolds();

 private:
  ConfigContext& ctx_;
  ConfigView& view_;
  WindowState state_;
};

}  // namespace lumadex::config
