// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace lumadex {
namespace {

// The seven bytes split as 0x34 0x12 (u16 0x1234, low byte first), 0xff 0xff (i16 -1), then three
// bytes that cannot fill a u32. A read past the end returns zero and leaves the reader failed, so
// later reads also return zero.
TEST(ByteReader, ReadsLittleEndianAndFailsPastTheEnd) {
  const std::array<std::uint8_t, 7> data{0x34, 0x12, 0xff, 0xff, 0x78, 0x56, 0x34};
  ByteReader r(data);
  EXPECT_EQ(r.u16le(), 0x1234);
  EXPECT_EQ(r.i16le(), -1);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.u32le(), 0u);  // only three bytes left
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);  // stays failed
}

TEST(ByteWriter, FieldsAreCutOrPaddedAndBoundsAreKept) {
  std::vector<std::uint8_t> buf(8, 0);
  ByteWriter w(buf);
  // Fields have a fixed width: "abcdef" is cut to "abcd" and "x" is padded with spaces to "x  ",
  // filling 7 of the 8 bytes.
  w.field("abcdef", 4);
  w.field("x", 3);
  EXPECT_TRUE(w.ok());
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 7), "abcdx  ");
  w.i16le(-2);  // needs two bytes, one left
  EXPECT_FALSE(w.ok());
  // The failed write puts nothing in the one byte left, so it keeps its 0.
  EXPECT_EQ(buf[7], 0);
}

TEST(ByteRoundTrip, DoubleSurvives) {
  std::vector<std::uint8_t> buf(8);
  ByteWriter(buf).f64le(36526.75);
  EXPECT_DOUBLE_EQ(ByteReader(buf).f64le(), 36526.75);
}

}  // namespace
}  // namespace lumadex
