// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/numeric.h"
#include "common/text.h"

#include <gtest/gtest.h>

namespace lumadex {
namespace {

// Only exact halves go to the even neighbour; 2.4999 and 2.5001 round normally. 32767.5 goes up to
// 32768, which is why toInt16 below refuses it.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct Row { double in, out; };
  for (Row r : {Row{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
                {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {32766.5, 32766}, {32767.5, 32768}}) {
    EXPECT_EQ(roundHalfEven(r.in), r.out) << r.in;
  }
}

// toInt16 rounds half to even first and then checks the range, so 32767.5 becomes 32768 and fails
// while -32768.5 becomes -32768 and fits. narrow16 clamps to the limits instead of failing.
TEST(ToInt16, BoundariesAndOverflow) {
  EXPECT_EQ(toInt16(32767.0), 32767);
  EXPECT_EQ(toInt16(32767.4), 32767);
  EXPECT_EQ(toInt16(32767.5), std::nullopt);  // rounds to 32768
  EXPECT_EQ(toInt16(-32768.0), -32768);
  EXPECT_EQ(toInt16(-32768.5), -32768);       // half to even stays in range
  EXPECT_EQ(toInt16(-32769.0), std::nullopt);
  EXPECT_EQ(toInt16(1e300), std::nullopt);
  EXPECT_EQ(narrow16(40000), 32767);
  EXPECT_EQ(narrow16(-40000), -32768);
}

// Leading blanks and tabs are skipped, then a sign, digits, a fraction and an exponent marked by E
// or D are read. An exponent letter with no digits after it is ignored ("2E" and "2e+" give 2),
// and text with no number at the front gives 0.
TEST(LeadingNumber, ReadsTheNumberAtTheFront) {
  struct Row { const char* text; double value; };
  for (Row r : {Row{"", 0}, {"abc", 0}, {"  42", 42}, {"42abc", 42}, {"3 8 ", 3}, {"-7", -7},
                {"+5", 5}, {"1.25x", 1.25}, {".5", 0.5}, {"-", 0}, {"1e3", 1000}, {"2E", 2},
                {"2e+", 2}, {"1D2", 100}, {" :5", 0}, {"\t 12", 12}, {"0.00", 0}}) {
    EXPECT_DOUBLE_EQ(leadingNumber(r.text), r.value) << '"' << r.text << '"';
  }
}

TEST(Text, TrimsAndStrips) {
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  EXPECT_EQ(stripTrailingSlashes("/usr/share///"), "/usr/share");
  EXPECT_EQ(stripTrailingSlashes("/"), "/");
  // Positions count from 1: the last slash in "a/b/c" is at index 3, so 4. A missing string gives
  // 0.
  EXPECT_EQ(lastOccurrence("a/b/c", "/"), 4u);
  EXPECT_EQ(lastOccurrence("abc", "/"), 0u);
  EXPECT_TRUE(equalsNoCase("untitled.QU2", "UNTITLED.qu2"));
}

}  // namespace
}  // namespace lumadex
