// SPDX-License-Identifier: GPL-3.0-or-later
// Taking paths apart, file existence, image types and the queue label.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "queue/paths.h"
#include "queue_fixture.h"

namespace lumadex::queue {
namespace {

// One row per case: the input path and the four parts SplitPath should leave in PathParts. The
// name becomes the test-name suffix through the lambda at the end of the instantiation.
struct SplitRow {
  const char* name;
  const char* path;
  const char* folder;
  const char* baseName;
  const char* extension;
  const char* fileName;
};
class SplitPathTest : public ::testing::TestWithParam<SplitRow> {};
// fullPath is checked as folder plus fileName rather than against the input, because a path
// without an extension gains a dot: "/pics/readme" gives fileName "readme." and so fullPath
// "/pics/readme.".
TEST_P(SplitPathTest, FillsTheParts) {
  PathParts p;
  SplitPath(GetParam().path, p);
  EXPECT_EQ(p.folder, GetParam().folder);
  EXPECT_EQ(p.baseName, GetParam().baseName);
  EXPECT_EQ(p.extension, GetParam().extension);
  EXPECT_EQ(p.fileName, GetParam().fileName);
  EXPECT_EQ(p.fullPath, std::string(GetParam().folder) + GetParam().fileName);
}
// The extension is taken from the last dot only, so "a.b.png" keeps "a.b" as the base name. A
// leading dot ("/p/.hidden") or a trailing dot ("/p/a.") leaves the extension empty and the dot in
// the base name. A name with no slash gets an empty folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    ::testing::Values(SplitRow{"Plain", "/pics/sun.bmp", "/pics/", "sun", ".bmp", "sun.bmp"},
                      SplitRow{"NoExtension", "/pics/readme", "/pics/", "readme", "", "readme."},
                      SplitRow{"FourLetters", "/p/photo.jpeg", "/p/", "photo", ".jpeg", "photo.jpeg"},
                      SplitRow{"LongExtension", "/p/scan.tiff", "/p/", "scan", ".tiff", "scan.tiff"},
                      SplitRow{"DotFile", "/p/.hidden", "/p/", ".hidden", "", ".hidden."},
                      SplitRow{"OneLetter", "/p/a.b", "/p/", "a", ".b", "a.b"},
                      SplitRow{"TrailingDot", "/p/a.", "/p/", "a.", "", "a.."},
                      SplitRow{"TwoDots", "/p/a.b.png", "/p/", "a.b", ".png", "a.b.png"},
                      SplitRow{"Root", "/sun.bmp", "/", "sun", ".bmp", "sun.bmp"},
                      SplitRow{"Deep", "/a/b/c/d.gif", "/a/b/c/", "d", ".gif", "d.gif"},
                      SplitRow{"BareName", "x.qu2", "", "x", ".qu2", "x.qu2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second call has folders but no leading slash. Unlike the bare name "x.qu2" in the rows, it
// is not taken apart: fullPath still holds the first call's result.
TEST(SplitPath, RelativePathWithFoldersLeavesThePartsAlone) {
  PathParts p;
  SplitPath("/old/one.bmp", p);
  SplitPath("rel/two.bmp", p);
  EXPECT_EQ(p.fullPath, "/old/one.bmp");
}

// Expected results: -1 for an existing regular file, even with surrounding blanks. 53 for wildcard
// characters, a missing name, a folder, an empty string and a path that runs through a file. 52
// for a 5000-character name.
TEST(FileExists, RegularFilesOnlyAndNeverAWildcard) {
  test::TempDir d;
  test::writeText(d / "a.bmp", "x");
  EXPECT_EQ(FileExists(d / "a.bmp"), -1);
  EXPECT_EQ(FileExists("  " + (d / "a.bmp") + "  "), -1);  // blanks trimmed
  EXPECT_EQ(FileExists(d / "*.bmp"), 53);
  EXPECT_EQ(FileExists(d / "a.bm?"), 53);
  EXPECT_EQ(FileExists(d / "missing.bmp"), 53);
  EXPECT_EQ(FileExists(d.path()), 53);  // a folder
  EXPECT_EQ(FileExists(""), 53);
  EXPECT_EQ(FileExists((d / "a.bmp") + "/x"), 53);  // a file used as a folder
  EXPECT_EQ(FileExists("/" + std::string(5000, 'n')), 52);
}

struct TypeRow {
  const char* ext;
  int code;
  const char* upper;
};
class ImageTypeTest : public ::testing::TestWithParam<TypeRow> {};
// ImageTypeOf takes the extension by reference and upper-cases it in place as well as returning
// the code, so the test reads e again after the call.
TEST_P(ImageTypeTest, GivesTheCodeAndUpperCases) {
  std::string e = GetParam().ext;
  EXPECT_EQ(ImageTypeOf(e), GetParam().code);
  EXPECT_EQ(e, GetParam().upper);
}
// Several spellings share a code: .jpg, .jpeg, .jpe and .jfif give 7, .tif and .tiff give 1, and
// .heic, .heif and .hif give 13. Case does not matter. The whole extension must match, so
// ".jpg.bak", ".txt" and the empty string give 0.
INSTANTIATE_TEST_SUITE_P(Extensions, ImageTypeTest,
                         ::testing::Values(TypeRow{".tif", 1, ".TIF"}, TypeRow{".Tga", 2, ".TGA"},
                                           TypeRow{".bmp", 3, ".BMP"}, TypeRow{".rle", 3, ".RLE"},
                                           TypeRow{".gif", 4, ".GIF"}, TypeRow{".pcx", 6, ".PCX"},
                                           TypeRow{".jpg", 7, ".JPG"}, TypeRow{".ico", 8, ".ICO"},
                                           TypeRow{".png", 10, ".PNG"}, TypeRow{".jpeg", 7, ".JPEG"},
                                           TypeRow{".Jpe", 7, ".JPE"}, TypeRow{".jfif", 7, ".JFIF"},
                                           TypeRow{".tiff", 1, ".TIFF"}, TypeRow{".webp", 11, ".WEBP"},
                                           TypeRow{".avif", 12, ".AVIF"}, TypeRow{".heic", 13, ".HEIC"},
                                           TypeRow{".Heif", 13, ".HEIF"}, TypeRow{".hif", 13, ".HIF"},
                                           TypeRow{".jxl", 14, ".JXL"}, TypeRow{".jpg.bak", 0, ".JPG.BAK"},
                                           TypeRow{".txt", 0, ".TXT"}, TypeRow{"", 0, ""}));

// The second argument is shown only while it lies strictly between 0 and the total: 200 of 950 is
// shown, while 0 or 950 fall back to the plain count.
TEST(QueueLabel, ShowsTheCountOrHowFarAListWalkHasCome) {
  EXPECT_EQ(QueueLabelText("holiday", 0, 950), "Queue: holiday (950 Files)");
  EXPECT_EQ(QueueLabelText("holiday", 200, 950), "Queue: holiday (200 of 950 Files)");
  EXPECT_EQ(QueueLabelText("holiday", 950, 950), "Queue: holiday (950 Files)");
  EXPECT_EQ(QueueLabelText("x", 0, 0), "Queue: x (0 Files)");
}

}  // namespace
}  // namespace lumadex::queue
