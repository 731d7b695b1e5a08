// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The password as it is typed: UTF-8 text in memory that is locked against
// swapping, fenced by guard pages and wiped whenever it shrinks, is cleared
// or goes away.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumadex::platform::guard {

class SecretBuffer {
 public:
  // Longest password taken, in bytes; further characters are dropped.
  static constexpr std::size_t kCapacity = 256;

  SecretBuffer();
  ~SecretBuffer();
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;

  // False when the locked memory could not be had; nothing can be typed then.
  bool usable() const { return data_ != nullptr; }

  // Appends the UTF-8 text of one key press (usually one character). False,
  // and nothing changes, when it does not fit.
  bool append(std::string_view utf8);
  // Removes the last character (all bytes of its UTF-8 sequence).
  void backspace();
  // Wipes everything.
  void clear();

  std::string_view view() const { return {data_, size_}; }
  // Characters typed (UTF-8 sequences, not bytes): what the drawer shows.
  std::size_t characters() const { return chars_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t chars_ = 0;
};

}  // namespace lumadex::platform::guard
