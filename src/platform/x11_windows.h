// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Top-level windows of the X display, looked up by caption.
#pragma once

#include <string>

namespace lumadex::platform {

// The name of the X selection that a running full-screen saver of ours owns
// on each screen ("LUMADEX32_SAVER_S0", ...).
std::string SaverSelectionName(int screen);

// True when a top-level window of the display (or a window one or two
// levels down, where window managers put clients inside frames) has exactly
// this caption. False when there is no display.
bool X11WindowTitled(const std::string& title);

// True when some client owns the running-saver selection of the default screen.
bool X11SaverRunning();

}  // namespace lumadex::platform

namespace lumadex::platform {

// True while an X window with this id exists on the display.
bool X11WindowExists(unsigned long window);

// The size of an X window, or 0 x 0 when it does not exist.
struct WindowSize {
  int width = 0;
  int height = 0;
};
WindowSize X11WindowSize(unsigned long window);

// True when an X window with this id is shown: it and every window above it
// are mapped. False when it does not exist or there is no display.
bool X11WindowViewable(unsigned long window);

// The root window of the default screen, or 0 without a display.
unsigned long X11RootWindow();

// True when the X display named by $DISPLAY accepts a connection.
bool X11DisplayOpens();

}  // namespace lumadex::platform
