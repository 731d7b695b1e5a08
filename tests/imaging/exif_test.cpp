// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/exif.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imaging/lib_builders.h"

namespace lumadex::imaging {
namespace {

using namespace testing;  // NOLINT: the builders

// Each case pairs an APP1 payload with the orientation ExifOrientation should return. Every
// malformed payload gives 1.
struct ExifCase {
  std::string name;
  friend void PrintTo(const ExifCase& c, std::ostream* os) { *os << c.name; }
  Bytes app1;
  int orientation;
};

// The TIFF header follows a six-byte prefix. In this little-endian payload, prefix offset 4 is the
// low byte of the first directory's offset, 10 is the low byte of the first entry's tag and 12 is
// its type. Each copy breaks exactly one of these.
std::vector<ExifCase> ExifCases() {
  const Bytes good = ExifApp1(6);
  Bytes otherTag = good;
  otherTag[6 + 10] = 0x13;  // tag 0x0113
  Bytes longType = good;
  longType[6 + 12] = 4;     // LONG, not SHORT
  Bytes farDirectory = good;
  farDirectory[6 + 4] = 200;  // first directory past the end
  return {
      {"LittleEndian", good, 6},
      {"BigEndian", ExifApp1(8, true), 8},
      {"NotExif", Bytes{'J', 'F', 'I', 'F', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}, 1},
      {"BadByteOrder", [&] { Bytes b = good; b[6] = 'X'; return b; }(), 1},
      {"OtherTagOnly", otherTag, 1},
      {"WrongType", longType, 1},
      {"DirectoryBeyondSegment", farDirectory, 1},
      {"EntryCut", Bytes(good.begin(), good.begin() + 20), 1},
      {"ZeroValue", ExifApp1(0), 1},
      {"Empty", Bytes{}, 1},
  };
}

class Exif : public ::testing::TestWithParam<ExifCase> {};

TEST_P(Exif, ReadsOnlyAWellFormedOrientation) {
  EXPECT_EQ(ExifOrientation(GetParam().app1), GetParam().orientation);
}

INSTANTIATE_TEST_SUITE_P(Segments, Exif, ::testing::ValuesIn(ExifCases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace lumadex::imaging
