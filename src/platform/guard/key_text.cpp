// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/key_text.h"

#include <sodium.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

namespace lumadex::platform::guard {

KeyText::KeyText() = default;

KeyText::~KeyText() {
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (ctx_) xkb_context_unref(ctx_);
}

bool KeyText::load(xcb_connection_t* c) {
  // When the server lacks XKB, a keymap loaded earlier stays in use, so a failed reload still
  // reports success as long as one was loaded before.
  if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    return keymap_ != nullptr;
  // The context is made once and reused by every later reload.
  if (!ctx_) ctx_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!ctx_) return false;
  int32_t device = xkb_x11_get_core_keyboard_device_id(c);
  if (device < 0) return keymap_ != nullptr;
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(ctx_, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) return keymap_ != nullptr;
  xkb_state* state = xkb_state_new(keymap);
  if (!state) {
    xkb_keymap_unref(keymap);
    return keymap_ != nullptr;
  }
  // The old state and keymap are released only once a complete new pair exists, so a failed reload
  // never leaves state_ null.
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
  return true;
}

void KeyText::applyState(std::uint16_t state) {
  // The core event carries the effective modifiers in its low byte and the
  // group in bits 13 and 14; that is all a single key press needs.
  xkb_state_update_mask(state_, state & 0xFF, 0, 0, 0, 0, (state >> 13) & 3);
}

std::uint32_t KeyText::keysym(std::uint8_t keycode, std::uint16_t state) {
  // Before any keymap is loaded this returns 0, and classify() reports every key as Other.
  if (!state_) return 0;
  applyState(state);
  return xkb_state_key_get_one_sym(state_, keycode);
}

EntryKey KeyText::classify(std::uint8_t keycode, std::uint16_t state) {
  EntryKey k;
  if (!state_) return k;
  xkb_keysym_t sym = keysym(keycode, state);
  switch (sym) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
    case XKB_KEY_ISO_Enter:
      k.kind = EntryKey::Kind::Enter;
      return k;
    case XKB_KEY_BackSpace:
      k.kind = EntryKey::Kind::Backspace;
      return k;
    case XKB_KEY_Escape:
      k.kind = EntryKey::Kind::Escape;
      return k;
    default:
      break;
  }
  // Ctrl+U is checked only after Enter, Backspace and Escape, so Ctrl+Return still counts as
  // Enter.
  bool control = xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
  if (control && (sym == XKB_KEY_u || sym == XKB_KEY_U)) {
    k.kind = EntryKey::Kind::ClearLine;
    return k;
  }
  char buf[64];
  int n = xkb_state_key_get_utf8(state_, keycode, buf, sizeof buf);
  // A key with no text, such as Shift, gives n = 0, and text that does not fit the buffer gives n
  // ≥ 64; both are reported as Other.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return k;
  // Control characters (Tab, Ctrl+letter, Delete) are not part of a password.
  for (int i = 0; i < n; ++i) {
    unsigned char ch = static_cast<unsigned char>(buf[i]);
    // Any single control byte rejects the whole key, while the bytes of a multi-byte UTF-8
    // character are all 0x80 or above and pass.
    if (ch < 0x20 || ch == 0x7F) return k;
  }
  k.kind = EntryKey::Kind::Text;
  k.text.assign(buf, static_cast<size_t>(n));
  // The stack copy of the character is not kept.
  sodium_memzero(buf, sizeof buf);
  return k;
}

}  // namespace lumadex::platform::guard
