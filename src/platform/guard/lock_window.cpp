// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/lock_window.h"

#include <poll.h>
#include <sys/socket.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/x11_windows.h"

namespace lumadex::platform::guard {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_screen_t* screenOf(xcb_connection_t* c, int n) {
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), --n)
    if (n == 0) return it.data;
  return nullptr;
}

// Waits until the server has handled every request sent so far.
void sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

// As sync(), but gives up after `limit`: a connection whose stream was
// corrupted may never answer. True when the server answered in time.
bool syncWithin(xcb_connection_t* c, std::chrono::milliseconds limit) {
  xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
  if (xcb_flush(c) <= 0) return false;
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
      std::free(reply);
      std::free(error);
      return true;
    }
    if (xcb_connection_has_error(c)) return false;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
}

std::uint32_t pixelFor(xcb_connection_t* c, xcb_screen_t* s, std::uint32_t rgb) {
  auto wide = [](std::uint32_t v) { return static_cast<std::uint16_t>(v * 257); };
  Reply<xcb_alloc_color_reply_t> r(
      xcb_alloc_color_reply(c,
                            xcb_alloc_color(c, s->default_colormap, wide((rgb >> 16) & 0xFF),
                                            wide((rgb >> 8) & 0xFF), wide(rgb & 0xFF)),
                            nullptr),
      &std::free);
  return r ? r->pixel : s->black_pixel;
}

// A pointer with nothing in it, so the pointer is hidden over the window.
xcb_cursor_t emptyCursor(xcb_connection_t* c, xcb_window_t root) {
  xcb_pixmap_t pix = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, pix, root, 1, 1);
  xcb_gcontext_t gc = xcb_generate_id(c);
  std::uint32_t zero = 0;
  xcb_create_gc(c, gc, pix, XCB_GC_FOREGROUND, &zero);
  xcb_rectangle_t all{0, 0, 1, 1};
  xcb_poly_fill_rectangle(c, pix, gc, 1, &all);
  xcb_free_gc(c, gc);
  xcb_cursor_t cur = xcb_generate_id(c);
  xcb_create_cursor(c, cur, pix, pix, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_pixmap(c, pix);
  return cur;
}

}  // namespace

std::string GrabMessage(GrabOutcome o) {
  switch (o) {
    case GrabOutcome::Held:
      return {};
    case GrabOutcome::KeyboardTaken:
      return "another program holds the keyboard";
    case GrabOutcome::PointerTaken:
      return "another program holds the mouse pointer";
    case GrabOutcome::Failed:
      break;
  }
  return "the X server refused the keyboard and pointer grabs";
}

LockWindow::LockWindow(xcb_connection_t* c, int screenNumber) : c_(c), screenNumber_(screenNumber) {}

LockWindow::~LockWindow() {
  if (abandoned_ || xcb_connection_has_error(c_)) return;
  if (window_ != XCB_WINDOW_NONE) xcb_destroy_window(c_, window_);
  if (cursor_ != XCB_CURSOR_NONE) xcb_free_cursor(c_, cursor_);
  xcb_flush(c_);
}

bool LockWindow::create(std::uint32_t rgb) {
  screen_ = screenOf(c_, screenNumber_);
  if (!screen_) return false;
  root_ = screen_->root;
  cursor_ = emptyCursor(c_, root_);
  pixel_ = pixelFor(c_, screen_, rgb);
  // Size changes of the root window (a monitor added) resize the cover.
  std::uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &rootMask);
  return recreate();
}

bool LockWindow::recreate() {
  if (!screen_) return false;
  window_ = xcb_generate_id(c_);
  // Value order follows the bit order of the mask.
  std::uint32_t values[] = {
      pixel_,
      1,  // override-redirect: no window manager frames, moves or hides it
      XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION |
          XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
      cursor_,
  };
  // The root window's size now, which may have changed since the start.
  std::uint16_t width = screen_->width_in_pixels, height = screen_->height_in_pixels;
  Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, root_), nullptr), &std::free);
  if (geo) {
    width = geo->width;
    height = geo->height;
  }
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen_->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
  const char name[] = "lumadex32-guard";
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof name - 1, name);
  xcb_map_window(c_, window_);
  raise();
  if (selection_ != XCB_ATOM_NONE) xcb_set_selection_owner(c_, window_, selection_, XCB_CURRENT_TIME);
  sync(c_);
  return true;
}

bool LockWindow::grabKeyboardOnce() {
  Reply<xcb_grab_keyboard_reply_t> r(
      xcb_grab_keyboard_reply(
          c_, xcb_grab_keyboard(c_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr),
      &std::free);
  return r && r->status == XCB_GRAB_STATUS_SUCCESS;
}

bool LockWindow::grabPointerOnce() {
  Reply<xcb_grab_pointer_reply_t> r(
      xcb_grab_pointer_reply(c_,
                             xcb_grab_pointer(c_, 0, root_,
                                              XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                                  XCB_EVENT_MASK_POINTER_MOTION,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, cursor_,
                                              XCB_CURRENT_TIME),
                             nullptr),
      &std::free);
  return r && r->status == XCB_GRAB_STATUS_SUCCESS;
}

GrabOutcome LockWindow::grab(std::chrono::steady_clock::time_point until) {
  bool keyboard = false, pointer = false;
  for (;;) {
    if (!keyboard) keyboard = grabKeyboardOnce();
    if (!pointer) pointer = grabPointerOnce();
    if (keyboard && pointer) return GrabOutcome::Held;
    if (xcb_connection_has_error(c_)) return GrabOutcome::Failed;
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Holding one grab without the other locks nothing; give it back.
  if (keyboard) xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
  if (pointer) xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
  xcb_flush(c_);
  return !keyboard ? GrabOutcome::KeyboardTaken : GrabOutcome::PointerTaken;
}

bool LockWindow::regrab() {
  // Already past its patience: one try each, no waiting, no giving back.
  const bool keyboard = grabKeyboardOnce();
  const bool pointer = grabPointerOnce();
  return keyboard && pointer;
}

bool LockWindow::release(std::chrono::milliseconds limit) {
  xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
  if (window_ != XCB_WINDOW_NONE) xcb_unmap_window(c_, window_);
  if (syncWithin(c_, limit)) return true;
  // The server did not confirm: the connection cannot be trusted any more.
  // Closing it makes the server drop the grabs and the window of this
  // client at once, whatever state the stream is in.
  ::shutdown(xcb_get_file_descriptor(c_), SHUT_RDWR);
  abandoned_ = true;
  return false;
}

void LockWindow::remap() {
  xcb_map_window(c_, window_);
  raise();
}

void LockWindow::raise() {
  std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

void LockWindow::fit(std::uint16_t width, std::uint16_t height) {
  std::uint32_t geo[] = {0, 0, width, height};
  xcb_configure_window(c_, window_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       geo);
}

void LockWindow::ownSelection() {
  std::string name = SaverSelectionName(screenNumber_);
  Reply<xcb_intern_atom_reply_t> a(
      xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
                            nullptr),
      &std::free);
  if (!a) return;
  selection_ = a->atom;
  xcb_set_selection_owner(c_, window_, selection_, XCB_CURRENT_TIME);
}

}  // namespace lumadex::platform::guard
