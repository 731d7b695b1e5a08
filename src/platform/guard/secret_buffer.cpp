// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/secret_buffer.h"

#include <sodium.h>

#include <cstring>

namespace lumadex::platform::guard {
namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

SecretBuffer::SecretBuffer() {
  if (sodium_init() < 0) return;
  // sodium_malloc locks the pages and puts guard pages around them.
  data_ = static_cast<char*>(sodium_malloc(kCapacity));
  if (data_) sodium_memzero(data_, kCapacity);
}

SecretBuffer::~SecretBuffer() {
  if (data_) sodium_free(data_);  // wipes before it frees
}

bool SecretBuffer::append(std::string_view utf8) {
  if (!data_ || utf8.empty() || utf8.size() > kCapacity - size_) return false;
  std::memcpy(data_ + size_, utf8.data(), utf8.size());
  size_ += utf8.size();
  for (char c : utf8)
    if (!continuationByte(c)) ++chars_;
  return true;
}

void SecretBuffer::backspace() {
  if (!data_ || size_ == 0) return;
  std::size_t end = size_;
  do {
    --size_;
  } while (size_ > 0 && continuationByte(data_[size_]));
  sodium_memzero(data_ + size_, end - size_);
  --chars_;
}

void SecretBuffer::clear() {
  if (data_) sodium_memzero(data_, kCapacity);
  size_ = 0;
  chars_ = 0;
}

}  // namespace lumadex::platform::guard
