// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Turns X key presses into keysyms and text with the server's own keyboard
// layout (XKB, through xkbcommon), so that a password is typed the same as
// at the login prompt.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

#include "platform/guard/password_entry.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace lumadex::platform::guard {

class KeyText {
 public:
  KeyText();
  ~KeyText();
  KeyText(const KeyText&) = delete;
  KeyText& operator=(const KeyText&) = delete;

  // Loads the keymap of the core keyboard. False when the server has no
  // XKB; then nothing can be typed.
  bool load(xcb_connection_t* c);
  // Loads the keymap again after the server announced a change.
  void reload(xcb_connection_t* c) { load(c); }

  // The keysym of a key press with the modifier and group bits of its event.
  std::uint32_t keysym(std::uint8_t keycode, std::uint16_t state);
  // The key as password entry sees it.
  EntryKey classify(std::uint8_t keycode, std::uint16_t state);

 private:
  void applyState(std::uint16_t state);
  xkb_context* ctx_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

}  // namespace lumadex::platform::guard
