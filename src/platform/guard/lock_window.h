// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The guard's window: an override-redirect window over the whole root
// window (every monitor), in the background colour, with an empty pointer,
// holding the running-saver selection. The keyboard and pointer grabs are
// taken on the root window, not on this one: a grab on a window ends when
// that window is unmapped, and any X client may unmap or destroy another's
// window. The cover itself is put back (or made anew) when that happens.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace lumadex::platform::guard {

// How long giving the screen back may wait for the X server.
inline constexpr std::chrono::milliseconds kReleaseWait{500};

enum class GrabOutcome { Held, KeyboardTaken, PointerTaken, Failed };

// What a failed grab means to the user.
std::string GrabMessage(GrabOutcome o);

class LockWindow {
 public:
  LockWindow(xcb_connection_t* c, int screenNumber);
  ~LockWindow();
  LockWindow(const LockWindow&) = delete;
  LockWindow& operator=(const LockWindow&) = delete;

  // Creates, maps and raises the window, filled with `rgb` (0xRRGGBB). False
  // when the server has no such screen.
  bool create(std::uint32_t rgb);
  // Grabs keyboard and pointer, trying again every few milliseconds until
  // `until`; at least once.
  GrabOutcome grab(std::chrono::steady_clock::time_point until);
  // Takes the grabs again (a grab this client holds already is simply kept);
  // true when both are held. Does not wait.
  bool regrab();
  // Makes a new cover after another client destroyed this one: mapped,
  // raised, with the selection. False when the server has no such screen.
  bool recreate();
  // Lets the grabs go and takes the window off the screen, and waits until
  // the server has done so, at most `limit`. When the server does not
  // answer in time the connection is shut down, which frees the grabs and
  // the window too; false then, and the connection is of no further use.
  bool release(std::chrono::milliseconds limit = kReleaseWait);
  // Puts the window back on top of every other window.
  void raise();
  // Maps the window again after another client unmapped it.
  void remap();
  // Follows a change of the root window's size.
  void fit(std::uint16_t width, std::uint16_t height);
  // Takes the running-saver selection of this screen.
  void ownSelection();

  xcb_window_t window() const { return window_; }
  xcb_window_t root() const { return root_; }
  xcb_atom_t selection() const { return selection_; }

 private:
  // One grab of the keyboard (the pointer) on the root window; true when held.
  bool grabKeyboardOnce();
  bool grabPointerOnce();

  xcb_connection_t* c_;
  int screenNumber_;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_cursor_t cursor_ = XCB_CURSOR_NONE;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  std::uint32_t pixel_ = 0;
  bool abandoned_ = false;  // the connection was shut down by release()
};

}  // namespace lumadex::platform::guard
