// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The messages between the lock guard and the drawing process.
//
// A protected session runs as two processes. The guard holds the keyboard
// and pointer grabs, covers the screen and checks the password; the drawer
// paints the pictures into a child window of the guard's window. They talk
// over one SOCK_SEQPACKET socket pair, so every read returns one whole
// message. Every message is kMessageSize bytes, little-endian:
//
//   offset size field
//        0    1 version    kProtocolVersion
//        1    1 type       MessageType
//        2    2 modifiers  X modifier and button mask at the event
//        4    4 detail     key code, button number, character count or
//                          PasswordOutcome, by type
//        8    4 keysym     the key's symbol (key presses), else 0
//       12    2 x          pointer position on the root window (signed)
//       14    2 y
//
// Guard to drawer: KeyPress, ButtonPress, Motion (one message per X event,
// however far the pointer went), PasswordProgress (characters typed so far;
// count 0 also says that password entry has begun), PasswordResult and Quit.
// Drawer to guard: RequestPassword, and KeyTaken for a key that the drawer
// used itself (a slideshow key) rather than as a reason to end: the drawer
// is alive, and the key was not the password's first character. Unknown versions and types are refused
// by decode(); a peer skips messages that do not decode.
//
// A drawer can get PasswordProgress without having asked: a key pressed
// while no drawer ran opens password entry in the guard, and a drawer that
// starts then joins it. It shows its password prompt from then on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lumadex::platform::guard {

inline constexpr std::uint8_t kProtocolVersion = 1;
inline constexpr std::size_t kMessageSize = 16;

// Environment variables through which the guard hands the drawer its
// window (decimal X window id) and its end of the socket pair (decimal fd).
inline constexpr const char* kWindowEnv = "LUMADEX32_GUARD_WINDOW";
inline constexpr const char* kFdEnv = "LUMADEX32_GUARD_FD";

enum class MessageType : std::uint8_t {
  KeyPress = 1,
  ButtonPress = 2,
  Motion = 3,
  PasswordProgress = 4,
  PasswordResult = 5,
  Quit = 6,
  RequestPassword = 7,
  KeyTaken = 8,
};

enum class PasswordOutcome : std::uint32_t {
  Accepted = 1,   // the session is over; a Quit follows
  Refused = 2,    // sent only after the wrong-answer delay has passed
  Cancelled = 3,  // Escape, or no key for a while
};

struct Message {
  MessageType type = MessageType::Quit;
  std::uint16_t modifiers = 0;
  std::uint32_t detail = 0;
  std::uint32_t keysym = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  bool operator==(const Message&) const = default;
};

using Packet = std::array<std::uint8_t, kMessageSize>;

enum class DecodeError {
  None,
  WrongSize,     // not exactly kMessageSize bytes
  WrongVersion,  // a peer of another version
  UnknownType,
  BadOutcome,    // a PasswordResult with an outcome this version does not know
};

struct Decoded {
  Message message;
  DecodeError error = DecodeError::None;
  bool ok() const { return error == DecodeError::None; }
};

Packet encode(const Message& m);
// The message in `bytes`, or the reason it is not one.
Decoded decode(std::span<const std::uint8_t> bytes);

// Builders for the messages each side sends.
Message keyPress(std::uint32_t keycode, std::uint32_t keysym, std::uint16_t modifiers);
Message buttonPress(std::uint32_t button, std::int16_t x, std::int16_t y, std::uint16_t modifiers);
Message motion(std::int16_t x, std::int16_t y, std::uint16_t modifiers);
Message passwordProgress(std::uint32_t count);
Message passwordResult(PasswordOutcome outcome);
Message quit();
Message requestPassword();
Message keyTaken();

}  // namespace lumadex::platform::guard
