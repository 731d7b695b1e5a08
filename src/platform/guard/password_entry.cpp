// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/password_entry.h"

#include <algorithm>
#include <utility>

namespace lumadex::platform::guard {
namespace {

std::uint32_t count(const SecretBuffer& s) { return static_cast<std::uint32_t>(s.characters()); }

}  // namespace

PasswordEntry::PasswordEntry(Verifier verify, std::function<std::chrono::milliseconds(int)> delay,
                             std::function<Clock::time_point()> clock)
    : verify_(std::move(verify)), delay_(std::move(delay)), clock_(std::move(clock)) {}

EntryReply PasswordEntry::request(Clock::time_point now, std::string_view opening) {
  EntryReply r;
  switch (state_) {
    case State::Idle:
      secret_.clear();
      if (!opening.empty()) secret_.append(opening);
      state_ = State::Entering;
      [[fallthrough]];
    case State::Entering:
      lastKey_ = now;
      r.toDrawer.push_back(passwordProgress(count(secret_)));
      break;
    case State::Waiting:
      break;  // the answer to the last try comes when the delay is over
  }
  return r;
}

EntryReply PasswordEntry::key(const EntryKey& k, Clock::time_point now) {
  EntryReply r;
  if (state_ != State::Entering) return r;  // keys typed during a delay are dropped
  lastKey_ = now;
  std::size_t before = secret_.characters();
  switch (k.kind) {
    case EntryKey::Kind::Text:
      secret_.append(k.text);
      break;
    case EntryKey::Kind::Backspace:
      secret_.backspace();
      break;
    case EntryKey::Kind::ClearLine:
      secret_.clear();
      break;
    case EntryKey::Kind::Escape:
      secret_.clear();
      state_ = State::Idle;
      r.toDrawer.push_back(passwordResult(PasswordOutcome::Cancelled));
      return r;
    case EntryKey::Kind::Enter:
      return check(now);
    case EntryKey::Kind::Other:
      break;
  }
  if (secret_.characters() != before) r.toDrawer.push_back(passwordProgress(count(secret_)));
  return r;
}

EntryReply PasswordEntry::check(Clock::time_point now) {
  EntryReply r;
  bool right = verify_(secret_.view());
  secret_.clear();
  if (right) {
    state_ = State::Idle;
    failures_ = 0;
    r.toDrawer.push_back(passwordResult(PasswordOutcome::Accepted));
    r.toDrawer.push_back(quit());
    r.unlock = true;
    return r;
  }
  ++failures_;
  state_ = State::Waiting;
  Clock::time_point checked = std::max(now, clock_());
  waitUntil_ = checked + delay_(failures_);
  // A zero delay answers at once.
  return tick(checked);
}

EntryReply PasswordEntry::tick(Clock::time_point now) {
  EntryReply r;
  if (state_ == State::Entering && now - lastKey_ >= kEntryTimeout) {
    secret_.clear();
    state_ = State::Idle;
    r.toDrawer.push_back(passwordResult(PasswordOutcome::Cancelled));
  } else if (state_ == State::Waiting && now >= waitUntil_) {
    // The entry stays open for the next try; being idle still cancels it.
    state_ = State::Entering;
    lastKey_ = now;
    r.toDrawer.push_back(passwordResult(PasswordOutcome::Refused));
  }
  return r;
}

EntryReply PasswordEntry::rejoin() const {
  EntryReply r;
  // While a wrong answer is held back the buffer is empty; the refusal
  // follows when the delay is over.
  if (state_ != State::Idle) r.toDrawer.push_back(passwordProgress(count(secret_)));
  return r;
}

std::optional<Clock::time_point> PasswordEntry::deadline() const {
  if (state_ == State::Entering) return lastKey_ + kEntryTimeout;
  if (state_ == State::Waiting) return waitUntil_;
  return std::nullopt;
}

}  // namespace lumadex::platform::guard
