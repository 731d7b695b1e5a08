// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One bounded byte reader and writer for the decoders and the queue file.
// Both have one failure style: a read or write past the end does nothing
// (a read gives 0), and the object remembers that it failed; callers check
// ok() once after a group of fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace lumadex {

// Reads fields from a span it only views, so the bytes must outlive the reader; after any failure
// ok() stays false for good.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data, size_t offset = 0)
      : data_(data), pos_(offset) {
    // An offset past the end fails at once, and remaining() then reports zero, so every later read
    // fails too.
    if (offset > data.size()) failed_ = true;
  }

  bool ok() const { return !failed_; }
  size_t pos() const { return pos_; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
  bool has(size_t n) const { return remaining() >= n; }

  void seek(size_t p) {
    // Seeking past the end fails and parks the position at the end; seeking exactly to size() is
    // allowed and leaves nothing to read.
    if (p > data_.size()) { failed_ = true; pos_ = data_.size(); }
    else pos_ = p;
  }
  void skip(size_t n) {
    if (!has(n)) { failed_ = true; pos_ = data_.size(); }
    else pos_ += n;
  }

  std::uint8_t u8() {
    if (!has(1)) return fail<std::uint8_t>();
    return data_[pos_++];
  }
  std::uint16_t u16le() {
    if (!has(2)) return fail<std::uint16_t>();
    // Low byte first: bytes 34 12 give 0x1234.
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  // The bits are reinterpreted, so FF FF gives -1.
  std::int16_t i16le() { return static_cast<std::int16_t>(u16le()); }
  std::uint16_t u16be() {
    if (!has(2)) return fail<std::uint16_t>();
    // High byte first: bytes 12 34 give 0x1234.
    std::uint16_t v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  std::uint32_t u32le() {
    if (!has(4)) return fail<std::uint32_t>();
    std::uint32_t v = static_cast<std::uint32_t>(data_[pos_]) |
                      (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
                      (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) |
                      (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
  std::uint64_t u64le() {
    // Read as two 32-bit halves, low half first; with five bytes left the low half is read, the
    // high half fails and comes back 0, so only ok() shows the value is short.
    std::uint64_t lo = u32le();
    std::uint64_t hi = u32le();
    return lo | (hi << 32);
  }
  double f64le() {
    std::uint64_t bits = u64le();
    // The bits are copied, not converted, so the eight bytes are taken as the double they encode.
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // n raw bytes as a view; an empty view (and a failure) when they are not there.
  std::span<const std::uint8_t> bytes(size_t n) {
    // fail<int>() is called only to set the failed state; the empty view then makes text() return
    // an empty string.
    if (!has(n)) { fail<int>(); return {}; }
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  std::string text(size_t n) {
    auto b = bytes(n);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
  }

 private:
  template <typename T>
  T fail() {
    // Parking at the end makes any later read of one byte or more fail as well.
    failed_ = true;
    pos_ = data_.size();
    return T{};
  }
  std::span<const std::uint8_t> data_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Writes into a fixed span it views and never grows it, so the caller sizes the buffer first.
class ByteWriter {
 public:
  explicit ByteWriter(std::span<std::uint8_t> out, size_t offset = 0) : out_(out), pos_(offset) {
    if (offset > out.size()) failed_ = true;
  }

  bool ok() const { return !failed_; }
  size_t pos() const { return pos_; }
  void seek(size_t p) {
    // Unlike the reader, a seek past the end keeps the old position; the failure still stops every
    // later write through room().
    if (p > out_.size()) failed_ = true;
    else pos_ = p;
  }

  void u8(std::uint8_t v) {
    if (!room(1)) return;
    out_[pos_++] = v;
  }
  void u16le(std::uint16_t v) {
    if (!room(2)) return;
    out_[pos_++] = static_cast<std::uint8_t>(v & 0xff);
    out_[pos_++] = static_cast<std::uint8_t>(v >> 8);
  }
  void i16le(std::int16_t v) { u16le(static_cast<std::uint16_t>(v)); }
  void u32le(std::uint32_t v) {
    if (!room(4)) return;
    for (int i = 0; i < 4; ++i) out_[pos_++] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void i32le(std::int32_t v) { u32le(static_cast<std::uint32_t>(v)); }
  void f64le(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    if (!room(8)) return;
    for (int i = 0; i < 8; ++i) out_[pos_++] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  void bytes(std::span<const std::uint8_t> b) {
    // A write that does not fit writes nothing, not a partial prefix.
    if (!room(b.size())) return;
    std::memcpy(out_.data() + pos_, b.data(), b.size());
    pos_ += b.size();
  }
  // A fixed-width text field: cut to the width, padded on the right with `pad`.
  void field(std::string_view s, size_t width, std::uint8_t pad = ' ') {
    if (!room(width)) return;
    // Longer text is cut and shorter text padded: "AB" in width 4 becomes "AB" and two pad bytes,
    // "ABCDE" becomes "ABCD".
    size_t n = s.size() < width ? s.size() : width;
    std::memcpy(out_.data() + pos_, s.data(), n);
    std::memset(out_.data() + pos_ + n, pad, width - n);
    pos_ += width;
  }
  void fill(std::uint8_t v, size_t n) {
    if (!room(n)) return;
    std::memset(out_.data() + pos_, v, n);
    pos_ += n;
  }

 private:
  bool room(size_t n) {
    // The pos_ test comes before the subtraction so it cannot wrap; once failed, even a write that
    // would fit is refused.
    if (failed_ || pos_ > out_.size() || out_.size() - pos_ < n) {
      failed_ = true;
      return false;
    }
    return true;
  }
  std::span<std::uint8_t> out_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace lumadex
