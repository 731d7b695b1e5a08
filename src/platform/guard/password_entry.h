// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Password entry inside the guard, as a step machine with the clock passed
// in: the drawer asks for the password, keys go into a locked buffer, Return
// checks it. A wrong answer is held back for a delay that grows with each
// failure, and keys are dropped meanwhile; then the refusal is told and the
// entry stays open, empty, for the next try. Escape, or an entry left alone,
// cancels. Only an accepted password unlocks.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guard/guard_protocol.h"
#include "platform/guard/secret_buffer.h"

namespace lumadex::platform::guard {

using Clock = std::chrono::steady_clock;

// How long an entry may sit without a key before it is cancelled.
inline constexpr std::chrono::seconds kEntryTimeout{30};

// A key press as password entry sees it.
struct EntryKey {
  enum class Kind { Text, Backspace, ClearLine, Enter, Escape, Other };
  Kind kind = Kind::Other;
  std::string text;  // the UTF-8 text of a Text key
};

// What the guard does after a step.
struct EntryReply {
  std::vector<Message> toDrawer;
  bool unlock = false;  // the password was accepted: end the session
};

class PasswordEntry {
 public:
  using Verifier = std::function<bool(std::string_view)>;
  // `delay` gives the hold-back after that many failures in a row; it runs
  // from the end of the check, read from `clock` (slow hashing must not
  // shorten it).
  PasswordEntry(Verifier verify, std::function<std::chrono::milliseconds(int)> delay,
                std::function<Clock::time_point()> clock = Clock::now);

  // The drawer asked for the password. `opening` is the text of the key
  // that made it ask (empty for a click, a move or a key without text): it
  // is the password's first character.
  EntryReply request(Clock::time_point now, std::string_view opening = {});
  // A key press; call only while consumesKeys().
  EntryReply key(const EntryKey& k, Clock::time_point now);
  // Time passed: ends a wrong-answer delay or an idle entry.
  EntryReply tick(Clock::time_point now);
  // What a newly started drawer must be told to join an entry under way
  // (its predecessor died, or none ran when the entry began).
  EntryReply rejoin() const;

  // Keys belong to password entry (typing, or waiting out a delay) and are
  // not forwarded.
  bool consumesKeys() const { return state_ != State::Idle; }
  // When tick() next has something to do.
  std::optional<Clock::time_point> deadline() const;
  int failures() const { return failures_; }
  // False when locked memory for the password could not be had.
  bool usable() const { return secret_.usable(); }

 private:
  enum class State { Idle, Entering, Waiting };
  EntryReply check(Clock::time_point now);

  Verifier verify_;
  std::function<std::chrono::milliseconds(int)> delay_;
  std::function<Clock::time_point()> clock_;
  SecretBuffer secret_;
  State state_ = State::Idle;
  int failures_ = 0;
  Clock::time_point lastKey_{};
  Clock::time_point waitUntil_{};
};

}  // namespace lumadex::platform::guard
