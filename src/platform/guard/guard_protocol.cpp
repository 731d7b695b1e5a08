// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/guard_protocol.h"

#include "common/bytes.h"

namespace lumadex::platform::guard {
namespace {

// The check relies on MessageType values running without gaps from KeyPress to KeyTaken.
bool knownType(std::uint8_t t) {
  return t >= static_cast<std::uint8_t>(MessageType::KeyPress) &&
         t <= static_cast<std::uint8_t>(MessageType::KeyTaken);
}

// Only 1 to 3 pass; an outcome of 0 is refused like any unknown one.
bool knownOutcome(std::uint32_t o) {
  return o >= static_cast<std::uint32_t>(PasswordOutcome::Accepted) &&
         o <= static_cast<std::uint32_t>(PasswordOutcome::Cancelled);
}

Message make(MessageType type, std::uint32_t detail) {
  Message m;
  m.type = type;
  m.detail = detail;
  return m;
}

}  // namespace

// Fields are written in the order of the header's layout table, filling the zero-initialised 16
// bytes.
Packet encode(const Message& m) {
  Packet p{};
  ByteWriter w(p);
  w.u8(kProtocolVersion);
  w.u8(static_cast<std::uint8_t>(m.type));
  w.u16le(m.modifiers);
  w.u32le(m.detail);
  w.u32le(m.keysym);
  w.i16le(m.x);
  w.i16le(m.y);
  return p;
}

Decoded decode(std::span<const std::uint8_t> bytes) {
  Decoded d;
  // A receive buffer holds two messages, so anything other than exactly 16 bytes, including an
  // oversized packet, is refused before any field is read.
  if (bytes.size() != kMessageSize) {
    d.error = DecodeError::WrongSize;
    return d;
  }
  ByteReader r(bytes);
  std::uint8_t version = r.u8();
  std::uint8_t type = r.u8();
  d.message.modifiers = r.u16le();
  d.message.detail = r.u32le();
  d.message.keysym = r.u32le();
  d.message.x = r.i16le();
  d.message.y = r.i16le();
  // All fields are read before checking. On any error, message.type stays at its default of Quit,
  // so callers must test ok() before acting on the message.
  if (version != kProtocolVersion) {
    d.error = DecodeError::WrongVersion;
  } else if (!knownType(type)) {
    d.error = DecodeError::UnknownType;
  } else {
    d.message.type = static_cast<MessageType>(type);
    // Only a PasswordResult has its detail checked; for the other types, detail passes through
    // unchecked.
    if (d.message.type == MessageType::PasswordResult && !knownOutcome(d.message.detail))
      d.error = DecodeError::BadOutcome;
  }
  return d;
}

Message keyPress(std::uint32_t keycode, std::uint32_t keysym, std::uint16_t modifiers) {
  Message m = make(MessageType::KeyPress, keycode);
  m.keysym = keysym;
  m.modifiers = modifiers;
  return m;
}

Message buttonPress(std::uint32_t button, std::int16_t x, std::int16_t y, std::uint16_t modifiers) {
  Message m = make(MessageType::ButtonPress, button);
  m.x = x;
  m.y = y;
  m.modifiers = modifiers;
  return m;
}

Message motion(std::int16_t x, std::int16_t y, std::uint16_t modifiers) {
  // Motion carries no detail; only the position and mask matter.
  Message m = make(MessageType::Motion, 0);
  m.x = x;
  m.y = y;
  m.modifiers = modifiers;
  return m;
}

// The count goes in detail; 0 also marks the start of password entry.
Message passwordProgress(std::uint32_t count) { return make(MessageType::PasswordProgress, count); }
Message passwordResult(PasswordOutcome outcome) {
  return make(MessageType::PasswordResult, static_cast<std::uint32_t>(outcome));
}
Message quit() { return make(MessageType::Quit, 0); }
Message requestPassword() { return make(MessageType::RequestPassword, 0); }
Message keyTaken() { return make(MessageType::KeyTaken, 0); }

}  // namespace lumadex::platform::guard
