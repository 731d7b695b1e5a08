// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/guard_protocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumadex::platform::guard {
namespace {

// One case of the round-trip table; name becomes the suffix of the generated test name, so every
// entry needs a unique name made of identifier characters.
struct RoundTrip {
  const char* name;
  Message message;
};

class ProtocolRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Encodes the message and decodes the packet again; the decoded message must compare equal to the
// original, so every field of each message kind has to survive the packet layout.
TEST_P(ProtocolRoundTrip, DecodesWhatWasEncoded) {
  Packet p = encode(GetParam().message);
  Decoded d = decode(p);
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d.message, GetParam().message);
}

// The cases include extremes on both sides: coordinates at -32768 and 32767, a large keysym, all
// three outcomes, and the messages that carry no arguments.
INSTANTIATE_TEST_SUITE_P(
    Messages, ProtocolRoundTrip,
    ::testing::Values(RoundTrip{"KeyPress", keyPress(38, 0x61, 0x2001)},
                      RoundTrip{"KeyPressHighKeysym", keyPress(255, 0x1000000 + 0x20AC, 0xFFFF)},
                      RoundTrip{"ButtonNegativeCoords", buttonPress(3, -32768, -1, 0x100)},
                      RoundTrip{"MotionMaxCoords", motion(32767, 32767, 0)},
                      RoundTrip{"Progress", passwordProgress(12)},
                      RoundTrip{"Accepted", passwordResult(PasswordOutcome::Accepted)},
                      RoundTrip{"Refused", passwordResult(PasswordOutcome::Refused)},
                      RoundTrip{"Cancelled", passwordResult(PasswordOutcome::Cancelled)},
                      RoundTrip{"Quit", quit()}, RoundTrip{"Request", requestPassword()},
                      RoundTrip{"KeyTaken", keyTaken()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolTest, LayoutIsLittleEndianAtFixedOffsets) {
  // The arguments are picked so every byte is distinct. Detail 0x04030201 comes out as 01 02 03
  // 04. x = -2 becomes 0xFFFE, written FE FF. Modifiers 0xBEEF become EF BE, so a swapped field or
  // wrong byte order shows up at once.
  Packet p = encode(buttonPress(0x04030201, -2, 0x1234, 0xBEEF));
  const std::vector<std::uint8_t> want = {
      1,    2,                       // version, type ButtonPress
      0xEF, 0xBE,                    // modifiers
      0x01, 0x02, 0x03, 0x04,        // detail
      0,    0,    0,    0,           // keysym
      0xFE, 0xFF,                    // x = -2
      0x34, 0x12,                    // y
  };
  // Compares the whole packet, so this also fixes its length at the 16 bytes listed.
  EXPECT_EQ(std::vector<std::uint8_t>(p.begin(), p.end()), want);
}

struct Malformed {
  const char* name;
  std::vector<std::uint8_t> bytes;
  DecodeError error;
};

class ProtocolMalformed : public ::testing::TestWithParam<Malformed> {};

// Only the reported reason is compared, so each row must break exactly one rule.
TEST_P(ProtocolMalformed, IsRefusedWithItsReason) {
  EXPECT_EQ(decode(GetParam().bytes).error, GetParam().error);
}

// Builds a zero-filled packet of the right size and writes detail little-endian into bytes 4 to 7.
// For example, detail 4 gives 04 00 00 00.
std::vector<std::uint8_t> packet(std::uint8_t version, std::uint8_t type, std::uint32_t detail = 0) {
  std::vector<std::uint8_t> b(kMessageSize, 0);
  b[0] = version;
  b[1] = type;
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(detail >> (8 * i));
  return b;
}

// The Short and Long rows are filled with 1, which makes version and type look valid, so they fail
// on size alone. The Outcome rows use type 5 with detail 0 or 4, which shows the outcome is read
// from the detail field.
INSTANTIATE_TEST_SUITE_P(
    Messages, ProtocolMalformed,
    ::testing::Values(Malformed{"Empty", {}, DecodeError::WrongSize},
                      Malformed{"Short", std::vector<std::uint8_t>(kMessageSize - 1, 1), DecodeError::WrongSize},
                      Malformed{"Long", std::vector<std::uint8_t>(kMessageSize + 1, 1), DecodeError::WrongSize},
                      Malformed{"Version0", packet(0, 1), DecodeError::WrongVersion},
                      Malformed{"Version2", packet(2, 1), DecodeError::WrongVersion},
                      Malformed{"Type0", packet(1, 0), DecodeError::UnknownType},
                      Malformed{"Type9", packet(1, 9), DecodeError::UnknownType},
                      Malformed{"Type255", packet(1, 255), DecodeError::UnknownType},
                      Malformed{"Outcome0", packet(1, 5, 0), DecodeError::BadOutcome},
                      Malformed{"Outcome4", packet(1, 5, 4), DecodeError::BadOutcome}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumadex::platform::guard
