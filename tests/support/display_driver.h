// SPDX-License-Identifier: GPL-3.0-or-later
// Driving a display of the test's own like a user at the keyboard: keys by
// their keysyms (with modifiers held), text typed, top-level windows found
// by their captions and given the keyboard focus.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/private_x.h"

namespace lumadex::testing {

// Keysyms of the keys the tests press.
namespace keysym {
inline constexpr std::uint32_t kReturn = 0xff0d, kTab = 0xff09, kSpace = 0x20, kEscape = 0xff1b;
inline constexpr std::uint32_t kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;
inline constexpr std::uint32_t kPageUp = 0xff55, kPageDown = 0xff56, kHome = 0xff50, kEnd = 0xff57;
inline constexpr std::uint32_t kShift = 0xffe1, kControl = 0xffe3, kAlt = 0xffe9;
}  // namespace keysym

// A mapped top-level window: its id, root position and size.
struct WindowPlace {
  std::uint32_t id;
  int x, y, w, h;
};

class DisplayDriver : public ScreenReader {
 public:
  using ScreenReader::ScreenReader;

  // Presses and releases a key with the modifiers held down meanwhile, and
  // waits until the server has taken them.
  void key(std::uint32_t sym, std::initializer_list<std::uint32_t> held = {}) {
    for (std::uint32_t m : held) fake(XCB_KEY_PRESS, keycode(m));
    fake(XCB_KEY_PRESS, keycode(sym));
    fake(XCB_KEY_RELEASE, keycode(sym));
    for (std::uint32_t m : held) fake(XCB_KEY_RELEASE, keycode(m));
    sync();
  }
  // Types text of unshifted characters (lower-case letters, digits, '.', '/').
  void type(const std::string& text) {
    for (char ch : text) key(static_cast<std::uint8_t>(ch));
  }
  // The mapped top-level window with this caption, if there is one.
  std::optional<WindowPlace> window(const std::string& caption) {
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
    if (!tree) return std::nullopt;
    std::optional<WindowPlace> found;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
      auto* attr = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, kids[i]), nullptr);
      const bool mapped = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attr);
      if (!mapped || captionOf(kids[i]) != caption) continue;
      auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, kids[i]), nullptr);
      if (g) found = WindowPlace{kids[i], g->x, g->y, g->width, g->height};
      std::free(g);
    }
    std::free(tree);
    return found;
  }
  // Gives a window the keyboard focus (there is no window manager here).
  void focus(std::uint32_t win) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, win, XCB_CURRENT_TIME);
    sync();
  }
  void moveTo(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    sync();
  }
  // A left click at a point of the screen.
  void click(int x, int y) {
    moveTo(x, y);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
  }
  // The left button held down at a point for `ms` milliseconds, as a person
  // holds a button that acts while it is down.
  void hold(int x, int y, int ms) {
    moveTo(x, y);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
  }

 private:
  std::string captionOf(xcb_window_t win) {
    auto* name = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, win, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    if (!name) return {};
    std::string text(static_cast<const char*>(xcb_get_property_value(name)),
                     static_cast<size_t>(xcb_get_property_value_length(name)));
    std::free(name);
    return text;
  }
  void fake(std::uint8_t type, std::uint8_t code) {
    xcb_test_fake_input(c_, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  void sync() {
    xcb_flush(c_);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  // The keycode that gives the keysym, from the server's keyboard map.
  std::uint8_t keycode(std::uint32_t sym) {
    if (perCode_ == 0) {
      const xcb_setup_t* s = xcb_get_setup(c_);
      minKeycode_ = s->min_keycode;
      auto* r = xcb_get_keyboard_mapping_reply(
          c_,
          xcb_get_keyboard_mapping(c_, s->min_keycode, static_cast<std::uint8_t>(s->max_keycode - s->min_keycode + 1)),
          nullptr);
      if (!r) return 0;
      perCode_ = r->keysyms_per_keycode;
      const xcb_keysym_t* k = xcb_get_keyboard_mapping_keysyms(r);
      keysyms_.assign(k, k + xcb_get_keyboard_mapping_keysyms_length(r));
      std::free(r);
    }
    // A key that gives it unshifted first, then one that gives it at all.
    for (std::size_t column : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}})
      for (std::size_t i = column; perCode_ > column && i < keysyms_.size(); i += perCode_)
        if (keysyms_[i] == sym) return static_cast<std::uint8_t>(minKeycode_ + i / perCode_);
    ADD_FAILURE() << "no key of the server's keyboard gives keysym " << sym;
    return 0;
  }

  std::uint8_t minKeycode_ = 0;
  std::size_t perCode_ = 0;
  std::vector<xcb_keysym_t> keysyms_;
};

}  // namespace lumadex::testing
