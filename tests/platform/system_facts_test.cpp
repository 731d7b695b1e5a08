// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_facts.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace lumadex::platform {
namespace {

TEST(SystemFacts, ColorDepthIsNormalised) {
  struct Row { int bpp; int depth; };
  // Rows show the ranges: 1 to 4 stay as they are, 5 to 7 become 4, 8 to 14 become 8, and 15 and
  // above, 32 included, become 24.
  for (Row r : {Row{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 8}, {9, 8}, {14, 8},
                {15, 24}, {16, 24}, {24, 24}, {32, 24}}) {
    EXPECT_EQ(NormaliseColorDepth(r.bpp), r.depth) << r.bpp;
  }
}

TEST(SystemFacts, TwipsPerPixelFromDpi) {
  // The result is 1440 twips per inch divided by the dpi and rounded. Only 15, 12 and 10 are kept,
  // and anything else becomes 12. 160 dpi gives 9, which becomes 12, and 0 dpi gives 12 with no
  // division.
  EXPECT_EQ(TwipsPerPixel(96), 15);
  EXPECT_EQ(TwipsPerPixel(120), 12);
  EXPECT_EQ(TwipsPerPixel(144), 10);  // 10 stays
  EXPECT_EQ(TwipsPerPixel(160), 12);  // 9 is taken as 12
  EXPECT_EQ(TwipsPerPixel(192), 12);  // 7.5 rounds to 8, taken as 12
  EXPECT_EQ(TwipsPerPixel(0), 12);
}

TEST(SystemFacts, VersionIsTheNinetyFiveFamily) {
  EXPECT_EQ(ReadOsVersion().version, 400);
  EXPECT_EQ(ReadOsVersion().platform, 1);
}

TEST(SystemFacts, PathExists) {
  lumadex::testing::TempDir dir;
  lumadex::testing::WriteText(dir.file("f"), "x");
  // An existing folder and an existing file both give -1. Missing paths, a path under a file and
  // the empty path give 0, and an over-long name gives 52.
  EXPECT_EQ(PathExists(dir.path()), -1);
  EXPECT_EQ(PathExists(dir.file("f")), -1);
  EXPECT_EQ(PathExists(dir.file("missing")), 0);
  EXPECT_EQ(PathExists(dir.file("f/below")), 0);
  EXPECT_EQ(PathExists(""), 0);
  EXPECT_EQ(PathExists("/" + std::string(5000, 'a')), 52);
  // Unlike PathExists, IsRegularFile tells a file apart from a folder.
  EXPECT_TRUE(IsRegularFile(dir.file("f")));
  EXPECT_FALSE(IsRegularFile(dir.path()));
}

}  // namespace
}  // namespace lumadex::platform
