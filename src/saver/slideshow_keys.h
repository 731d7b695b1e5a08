// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The keys that step through the pictures when the slideshow keys are on:
// Right and Page Down show the next picture, Left and Page Up the one
// before, Space pauses and resumes the changes. Every other key ends the
// session as always.
#pragma once

#include <cstdint>

namespace lumadex::saver {

enum class SlideshowKey { None, Next, Previous, Pause };

// The slideshow key of an X keysym (keypad keys included).
constexpr SlideshowKey SlideshowKeyOfKeysym(std::uint32_t keysym) {
  switch (keysym) {
    case 0xFF53:  // Right
    case 0xFF98:  // KP_Right
    case 0xFF56:  // Page Down (Next)
    case 0xFF9B:  // KP_Page_Down
      return SlideshowKey::Next;
    case 0xFF51:  // Left
    case 0xFF96:  // KP_Left
    case 0xFF55:  // Page Up (Prior)
    case 0xFF9A:  // KP_Page_Up
      return SlideshowKey::Previous;
    case 0x0020:  // space
      return SlideshowKey::Pause;
    default:
      return SlideshowKey::None;
  }
}

}  // namespace lumadex::saver
