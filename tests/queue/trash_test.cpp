// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/trash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace lumadex::queue {
namespace {

// Reads a whole file into a string, giving an empty string when the file cannot be opened.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Trash, MovesTheFileWithItsInfoAndKeepsBothOfTwoSameNames) {
  testing::TempDir dir;
  // Points XDG_DATA_HOME into the temporary folder so the home trash is dir/data/Trash and the
  // user's own trash is untouched.
  const testing::ScopedEnv dataHome("XDG_DATA_HOME", dir.path() + "/data");
  std::filesystem::create_directories(dir.path() + "/a b");
  const std::string first = dir.path() + "/a b/cat.jpg";
  std::ofstream(first) << "one";
  ASSERT_EQ(MoveToTrash(first), 0);
  EXPECT_FALSE(std::filesystem::exists(first));
  const std::string trash = dir.path() + "/data/Trash";
  EXPECT_EQ(HomeTrashFolder(), trash);
  EXPECT_EQ(ReadAll(trash + "/files/cat.jpg"), "one");
  const std::string info = ReadAll(trash + "/info/cat.jpg.trashinfo");
  // The space in the original folder is written as %20 in the Path line of the info file.
  EXPECT_NE(info.find("[Trash Info]\nPath=" + dir.path() + "/a%20b/cat.jpg\nDeletionDate="), std::string::npos);

  std::ofstream(first) << "two";
  ASSERT_EQ(MoveToTrash(first), 0);
  // A second file of the same name keeps both: it is stored as cat.2.jpg, with a number put before
  // the extension.
  EXPECT_EQ(ReadAll(trash + "/files/cat.2.jpg"), "two");
  EXPECT_TRUE(std::filesystem::exists(trash + "/info/cat.2.jpg.trashinfo"));
  // A missing file fails with a non-zero result and leaves no info file behind.
  EXPECT_NE(MoveToTrash(dir.path() + "/missing.jpg"), 0);
  EXPECT_FALSE(std::filesystem::exists(trash + "/info/missing.jpg.trashinfo"));
}

}  // namespace
}  // namespace lumadex::queue
