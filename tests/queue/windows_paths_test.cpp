// SPDX-License-Identifier: GPL-3.0-or-later
// Windows paths mapped onto this machine's folders.
#include "queue/windows_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "queue_fixture.h"

namespace lumadex::queue {
namespace {

using test::TempDir;

// Each mapping is "windows prefix=local folder": "~" is expanded with the home given as the second
// argument, a trailing slash is dropped, and only the first "=" splits.
TEST(FolderMap, ParsesTheUsersMappings) {
  struct Row {
    const char* text;
    const char* prefix;  // nullptr: refused
    const char* local;
  };
  const Row rows[] = {
      {"C:\\My Pictures=~/Pictures", "C:\\My Pictures", "/home/u/Pictures"},
      {"c:=/srv/c/", "c:", "/srv/c"},
      {"\\\\nas\\photos=/mnt/nas", "\\\\nas\\photos", "/mnt/nas"},
      {"C:\\a=/b=c", "C:\\a", "/b=c"},  // split at the first "="
      {"C:\\a=relative/b", nullptr, nullptr},
      {"/not/windows=/b", nullptr, nullptr},
      {"C:\\a", nullptr, nullptr},
      {"=/b", nullptr, nullptr},
  };
  for (const Row& r : rows) {
    auto m = ParseFolderMap(r.text, "/home/u");
    if (!r.prefix) {
      EXPECT_FALSE(m) << r.text;
      continue;
    }
    ASSERT_TRUE(m) << r.text;
    EXPECT_EQ(m->windowsPrefix, r.prefix) << r.text;
    EXPECT_EQ(m->localFolder, r.local) << r.text;
  }
}

TEST(CodePages, StoredNamesBecomeUtf8) {
  // Bytes above 0x7F become multi-byte UTF-8 by the chosen code page; 0x80, 0x93 and 0x94 differ
  // between Windows-1252 and Latin-1.
  EXPECT_EQ(ToUtf8("Caf\xE9", CodePage::Windows1252), "Caf\xC3\xA9");
  EXPECT_EQ(ToUtf8("\x80uro \x93q\x94", CodePage::Windows1252), "\xE2\x82\xAC" "uro \xE2\x80\x9Cq\xE2\x80\x9D");
  EXPECT_EQ(ToUtf8("\x80", CodePage::Latin1), "\xC2\x80");
  // Text that is already valid UTF-8 is left as it is rather than converted twice.
  EXPECT_EQ(ToUtf8("Caf\xC3\xA9", CodePage::Windows1252), "Caf\xC3\xA9");  // already UTF-8: kept
  EXPECT_EQ(ToUtf8("plain", CodePage::Windows1252), "plain");
  EXPECT_EQ(CodePageByName("1252"), CodePage::Windows1252);
  EXPECT_EQ(CodePageByName("UTF-8"), CodePage::Utf8);
  EXPECT_FALSE(CodePageByName("ebcdic"));
}

// Folders with case variants, a non-ASCII name and a nested folder, plus maps with a bare drive
// and a longer prefix overlapping a shorter one.
class MapWindowsPathTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string pics, nas;
  std::vector<FolderMap> maps;
  void SetUp() override {
    pics = dir / "pics";
    nas = dir / "nas";
    for (const char* f : {"pics/Summer/beach.jpg", "pics/Summer/Sea.PNG", "pics/twice/a.jpg", "pics/twice/A.JPG",
                          "pics/Caf\xC3\xA9/x.bmp", "pics/deep/inner/one.gif", "nas/shared/n.tga", "other/o.bmp"}) {
      std::filesystem::create_directories(std::filesystem::path(dir / f).parent_path());
      test::writeText(dir / f, "x");
    }
    // "C:\My Pictures\Deep" overlaps "C:\My Pictures", so the matcher must pick the longer one.
    maps = {{"C:\\My Pictures", pics}, {"c:\\", dir / "other"}, {"C:\\My Pictures\\Deep", pics + "/deep/inner"},
            {"\\\\server\\share", nas}};
  }
};

TEST_F(MapWindowsPathTest, EachCase) {
  struct Row {
    const char* name;
    std::string windows;
    MapStatus status;
    std::string local;
  };
  // Names match without regard to case, separators of either kind and doubled ones are accepted,
  // and when a part is not found the rest of the path is kept as written, status Missing.
  const Row rows[] = {
      {"case differs", "C:\\My Pictures\\SUMMER\\BEACH.JPG", MapStatus::Found, pics + "/Summer/beach.jpg"},
      {"drive in lower case", "c:\\my pictures\\summer\\sea.png", MapStatus::Found, pics + "/Summer/Sea.PNG"},
      {"slashes either way", "C:/My Pictures/Summer\\Sea.png", MapStatus::Found, pics + "/Summer/Sea.PNG"},
      {"doubled separators", "C:\\My Pictures\\\\Summer\\\\beach.jpg", MapStatus::Found, pics + "/Summer/beach.jpg"},
      {"longest prefix wins", "C:\\My Pictures\\deep\\ONE.GIF", MapStatus::Found, pics + "/deep/inner/one.gif"},
      {"the drive's own map", "C:\\o.bmp", MapStatus::Found, dir / "other/o.bmp"},
      {"prefix only at a boundary", "C:\\My Pictures2\\x.bmp", MapStatus::Missing, dir / "other/My Pictures2/x.bmp"},
      {"UNC share", "\\\\SERVER\\Share\\shared\\N.TGA", MapStatus::Found, nas + "/shared/n.tga"},
      {"non-ASCII name", "C:\\My Pictures\\CAF\xC3\x89\\X.BMP", MapStatus::Found, pics + "/Caf\xC3\xA9/x.bmp"},
      {"missing file", "C:\\My Pictures\\Summer\\gone.jpg", MapStatus::Missing, pics + "/Summer/gone.jpg"},
      {"missing folder keeps the rest", "C:\\My Pictures\\Winter\\Snow.JPG", MapStatus::Missing,
       pics + "/Winter/Snow.JPG"},
      {"no map", "D:\\elsewhere\\a.bmp", MapStatus::Unmapped, "D:\\elsewhere\\a.bmp"},
      {"already local", "/home/u/a.bmp", MapStatus::NotWindows, "/home/u/a.bmp"},
  };
  for (const Row& r : rows) {
    MappedPath m = MapWindowsPath(r.windows, maps);
    EXPECT_EQ(m.status, r.status) << r.name;
    EXPECT_EQ(m.path, r.local) << r.name;
  }
}

TEST_F(MapWindowsPathTest, SeveralCaseVariantsAreReportedNotGuessed) {
  // Two files differ only in case, so the result is Ambiguous with both candidates, upper case
  // first, and none is chosen.
  MappedPath m = MapWindowsPath("C:\\My Pictures\\twice\\a.Jpg", maps);
  EXPECT_EQ(m.status, MapStatus::Ambiguous);
  EXPECT_EQ(m.candidates, (std::vector<std::string>{pics + "/twice/A.JPG", pics + "/twice/a.jpg"}));
  // The exact name, when there, is no guess.
  EXPECT_EQ(MapWindowsPath("C:\\My Pictures\\twice\\a.jpg", maps).status, MapStatus::Found);
}

TEST_F(MapWindowsPathTest, AResultTooLongForItsFieldIsRefused) {
  const std::string path = "C:\\My Pictures\\Summer\\beach.jpg";
  const size_t length = (pics + "/Summer/beach.jpg").size();
  EXPECT_EQ(MapWindowsPath(path, maps, length).status, MapStatus::Found);
  // The third argument is the longest result allowed: a path of exactly that length is found, one
  // byte less gives TooLong.
  EXPECT_EQ(MapWindowsPath(path, maps, length - 1).status, MapStatus::TooLong);
}

}  // namespace
}  // namespace lumadex::queue
