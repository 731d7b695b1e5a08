// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/reg_format.h"
#include "support/temp_dir.h"

namespace lumadex::platform {
namespace {

using lumadex::testing::ReadText;
using lumadex::testing::TempDir;
using lumadex::testing::WriteText;

// Gives a string value up to its first NUL byte, or "<absent>" when the key or name is not in the
// store's current snapshot.
std::string text(RegistryStore& s, const char* key, const char* name) {
  RegTree t = s.snapshot();
  const RegValue* v = t.find(key, name);
  if (!v) return "<absent>";
  return std::string(v->data.begin(), std::find(v->data.begin(), v->data.end(), 0));
}

TEST(FileStore, PersistsPrivatelyAndOtherInstancesSeeChanges) {
  TempDir dir;
  std::string path = dir.file("sub/user.reg");
  // Two separate stores on one path, standing in for two programs sharing the file.
  FileRegistryStore a(path, "HKEY_CURRENT_USER"), b(path, "HKEY_CURRENT_USER");
  EXPECT_EQ(a.health(), StoreHealth::Missing);
  EXPECT_EQ(text(b, "K", "v"), "<absent>");
  ASSERT_TRUE(a.setValue("K", "v", RegValue::fromString("one")));
  EXPECT_EQ(text(b, "K", "v"), "one");
  ASSERT_TRUE(b.setValue("K", "v", RegValue::fromString("two")));
  // Key and name are looked up ignoring case, and a's answer reflects b's later write to the file.
  EXPECT_EQ(text(a, "k", "V"), "two");  // a's cache notices the new file
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The store file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(ReadText(path).find("[HKEY_CURRENT_USER\\K]"), std::string::npos);
  // After the writes only the store and its lock file remain in the folder; no temporary file is
  // left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir.file("sub")))
    EXPECT_TRUE(e.path().filename() == "user.reg" || e.path().filename() == "user.reg.lock") << e.path();
}

TEST(FileStore, DamagedFileIsReadAsFarAsValidAndKeptAsideBeforeRewriting) {
  TempDir dir;
  std::string path = dir.file("user.reg");
  const std::string damaged =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\n\x01\x02garbage\n\"b\"=\"2\"\n";
  WriteText(path, damaged);
  FileRegistryStore s(path, "HKEY_CURRENT_USER");
  EXPECT_EQ(s.health(), StoreHealth::Damaged);
  EXPECT_EQ(text(s, "K", "a"), "1");
  EXPECT_EQ(text(s, "K", "b"), "2");  // the line after the damage is read too
  // This first write rewrites the file, after which health is Intact; the damaged bytes survive in
  // a copy named user.reg.damaged-<suffix>.
  ASSERT_TRUE(s.setValue("K", "c", RegValue::fromString("3")));
  EXPECT_EQ(s.health(), StoreHealth::Intact);
  EXPECT_EQ(text(s, "K", "b"), "2");
  bool backupFound = false;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("user.reg.damaged-", 0) == 0) {
      backupFound = true;
      EXPECT_EQ(ReadText(e.path().string()), damaged);
    }
  EXPECT_TRUE(backupFound);
}

TEST(FileStore, UnreadableStoreIsDamagedNotEmpty) {
  TempDir dir;
  // A folder at the store's path cannot be read, and that must be reported as damage rather than
  // as an empty store.
  std::filesystem::create_directory(dir.file("user.reg"));  // a folder where the file should be
  FileRegistryStore s(dir.file("user.reg"), "HKEY_CURRENT_USER");
  EXPECT_EQ(s.health(), StoreHealth::Damaged);
}

// Each child process writes its own values; none may be lost.
TEST(FileStore, ConcurrentWritersLoseNothing) {
  TempDir dir;
  std::string path = dir.file("user.reg");
  // Three children of 150 values each: 450 distinct names must all be in the file at the end.
  constexpr int kWriters = 3, kEach = 150;
  std::vector<pid_t> kids;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FileRegistryStore s(path, "HKEY_CURRENT_USER");
      for (int i = 0; i < kEach; ++i)
        if (!s.setValue("K", "w" + std::to_string(w) + "_" + std::to_string(i), RegValue::fromDword(i))) _exit(1);
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  FileRegistryStore s(path, "HKEY_CURRENT_USER");
  ASSERT_EQ(s.health(), StoreHealth::Intact);
  // A fresh store reads back the file as the children left it: all 450 names under K.
  EXPECT_EQ(s.snapshot().keys.at("K").values.size(), static_cast<size_t>(kWriters * kEach));
}

// One process replaces the store over and over while another parses it
// every millisecond: no read may ever see a partial file.
TEST(FileStore, StressReadersNeverSeeAPartialStore) {
  TempDir dir;
  std::string path = dir.file("user.reg");
  // Setting LUMADEX_STRESS_SCALE lowers the run from 10000 to 2000 replacements.
  const int replacements = std::getenv("LUMADEX_STRESS_SCALE") ? 2000 : 10000;
  {
    FileRegistryStore s(path, "HKEY_CURRENT_USER");
    // The sentinel is written before the fork and the child never touches it, so every complete
    // file must contain it.
    ASSERT_TRUE(s.setValue("K", "sentinel", RegValue::fromString("present")));
  }
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipefd[0]);
    FileRegistryStore s(path, "HKEY_CURRENT_USER");
    // Values of changing size so that every replacement differs in length.
    for (int i = 0; i < replacements; ++i)
      if (!s.setValue("K", "filler", RegValue::fromString(std::string(static_cast<size_t>(i % 500), 'x')))) _exit(1);
    _exit(0);
  }
  ::close(pipefd[1]);
  long reads = 0, partial = 0;
  int status = 0;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    std::string bytes = ReadText(path);
    ParsedRegFile p = ParseRegFile(bytes);
    ++reads;
    // A read counts as whole only when the parse is intact and it finds the sentinel under the
    // root.
    bool whole = p.intact && p.roots.count("HKEY_CURRENT_USER") &&
                 p.roots.at("HKEY_CURRENT_USER").find("K", "sentinel") != nullptr;
    if (!whole) ++partial;
    // WNOHANG returns at once, so the reader keeps parsing until the child has exited.
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("store stress: %d replacements, %ld reads in %.1f s, %ld partial\n", replacements, reads, seconds,
              partial);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(partial, 0);
  // At least 100 reads make sure reading really overlapped the replacements.
  EXPECT_GT(reads, 100);
}

TEST(FileStore, MergeImportsEveryValue) {
  TempDir dir;
  FileRegistryStore s(dir.file("user.reg"), "HKEY_CURRENT_USER");
  ASSERT_TRUE(s.setValue("K", "keep", RegValue::fromString("k")));
  RegTree in;
  in.set("K", "new", RegValue::fromString("n"));
  in.set("Other", "x", RegValue::fromDword(5));
  ASSERT_TRUE(s.merge(in));
  EXPECT_EQ(text(s, "K", "keep"), "k");
  EXPECT_EQ(text(s, "K", "new"), "n");
  EXPECT_TRUE(s.snapshot().find("Other", "x"));
}

TEST(FileStore, AWriteThatChangesNothingLeavesTheFileAlone) {
  TempDir dir;
  std::string path = dir.file("user.reg");
  FileRegistryStore s(path, "HKEY_CURRENT_USER");
  ASSERT_TRUE(s.setValue("K", "QueueName", RegValue::fromString("/q.qu2")));
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Same value under a key and name that differ only in case: no change, so no write.
  ASSERT_TRUE(s.setValue("k", "queuename", RegValue::fromString("/q.qu2")));  // same value, other case
  // Deleting a value that does not exist succeeds and changes nothing.
  ASSERT_TRUE(s.deleteValue("K", "absent"));
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A real write replaces the file with a new one (the changed inode below shows it), so an
  // unchanged inode means no write took place.
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
  // The 20 ms sleep above makes any rewrite carry a different modification time.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  ASSERT_TRUE(s.setValue("K", "QueueName", RegValue::fromString("/other.qu2")));
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
}

TEST(FileStore, NamesTheFileCannotHoldAreRefusedAndTheStoreStaysReadable) {
  TempDir dir;
  std::string path = dir.file("user.reg");
  FileRegistryStore s(path, "HKEY_CURRENT_USER");
  ASSERT_TRUE(s.setValue("K", "SCTime", RegValue::fromString("30")));
  const std::string before = ReadText(path);
  // Names with line breaks are refused, and the file's bytes stay exactly as they were.
  EXPECT_FALSE(s.setValue("K", "bad\nname", RegValue::fromString("v")));
  EXPECT_FALSE(s.setValue("bad\r\nkey", "v", RegValue::fromString("v")));
  RegTree import;
  import.set("K", "also\nbad", RegValue::fromString("v"));
  // One bad name makes the whole merge fail, and none of the import reaches the file.
  EXPECT_FALSE(s.merge(import));
  EXPECT_EQ(ReadText(path), before);
  ASSERT_TRUE(s.setValue("K", "other", RegValue::fromString("x")));
  EXPECT_EQ(s.health(), StoreHealth::Intact);
  EXPECT_EQ(text(s, "K", "SCTime"), "30");
}

// What a writer killed between creating its temporary file and renaming it
// leaves behind is removed at the next write; nothing else in the folder
// is, and neither is a temporary file that may still be being written.
struct Leftover {
  const char* name;
  const char* kind;  // "file", "folder" or "link"
  // The leftover's modification and access times are set this many seconds into the past.
  int ageSeconds;
  // Whether the next write is expected to delete it.
  bool removed;
};

class StoreLeftovers : public ::testing::TestWithParam<Leftover> {};

TEST_P(StoreLeftovers, AreRemovedAtTheNextWriteOnlyWhenStale) {
  const Leftover& row = GetParam();
  TempDir dir;
  const std::string path = dir.file("user.reg");
  FileRegistryStore store(path, "HKEY_CURRENT_USER");
  // The store exists before the leftover is planted, so only the second write can clear it.
  ASSERT_TRUE(store.setValue("K", "v", RegValue::fromString("one")));
  const std::string leftover = dir.file(row.name);
  const std::string kind = row.kind;
  if (kind == "file") WriteText(leftover, "half a store");
  if (kind == "folder") std::filesystem::create_directory(leftover);
  if (kind == "link") {
    WriteText(dir.file("target"), "keep me");
    std::filesystem::create_symlink(dir.file("target"), leftover);
  }
  const timespec times[2] = {{std::time(nullptr) - row.ageSeconds, 0}, {std::time(nullptr) - row.ageSeconds, 0}};
  // AT_SYMLINK_NOFOLLOW dates the link itself, not its target.
  ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

  ASSERT_TRUE(store.setValue("K", "v", RegValue::fromString("two")));
  // symlink_status looks at the entry itself, so a link counts as present even when its target is
  // gone.
  EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(leftover)), row.removed);
  EXPECT_EQ(text(store, "K", "v"), "two");
  if (kind == "link") {
    // Removing or keeping the link must never alter the file it points to.
    EXPECT_EQ(ReadText(dir.file("target")), "keep me");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, StoreLeftovers,
    ::testing::Values(Leftover{"user.reg.a1B2c3", "file", 3600, true},
                      Leftover{"user.reg.Zz9Yy8", "file", 61, true},
                      Leftover{"user.reg.a1B2c3", "file", 5, false},  // may be a write under way
                      Leftover{"user.reg.lock", "file", 3600, false},
                      Leftover{"user.reg.damaged-1700000000", "file", 3600, false},
                      Leftover{"user.reg.abc12", "file", 3600, false},
                      Leftover{"user.reg.abc1234", "file", 3600, false},
                      Leftover{"user.reg.ab-c12", "file", 3600, false},
                      Leftover{"other.reg.a1B2c3", "file", 3600, false},
                      Leftover{"user.reg.Dir123", "folder", 3600, false},
                      Leftover{"user.reg.Lnk123", "link", 3600, false}),
    [](const auto& info) {
      // The index goes first because names repeat (user.reg.a1B2c3 appears twice); other
      // characters become '_' since test names allow only letters, digits and underscores.
      std::string n = std::to_string(info.index) + "_" + info.param.kind + "_" + info.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
}  // namespace lumadex::platform
