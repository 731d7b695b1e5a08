// SPDX-License-Identifier: GPL-3.0-or-later
// Opening data files: only regular files are read, and the open never
// waits on a FIFO, a socket or a device.
#include "common/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/fifo_guard.h"
#include "support/temp_dir.h"

namespace lumadex {
namespace {

using lumadex::testing::TempDir;

// The whole 5-byte file is read, and a further read at the end returns 0. Moving hands the open
// file over and leaves the source closed.
TEST(RegularFile, ReadsARegularFileWhole) {
  TempDir dir;
  lumadex::testing::WriteText(dir.file("a.bin"), "hello");
  RegularFile f = RegularFile::open(dir.file("a.bin"));
  ASSERT_TRUE(f.isOpen());
  EXPECT_EQ(f.size(), 5u);
  // The buffer starts zeroed, so STREQ finds a terminator after the five bytes read.
  char buf[16] = {};
  EXPECT_EQ(f.readFully(buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(f.read(buf, sizeof buf), 0);
  RegularFile moved = std::move(f);
  EXPECT_TRUE(moved.isOpen());
  EXPECT_FALSE(f.isOpen());  // NOLINT: the moved-from file is closed
}

// Gives the outcome expected for each kind. When notRegular is true, the open saw something that
// is not a regular file and sets no error. When it is false, error() must be non-zero.
struct Refusal {
  const char* name;
  bool notRegular;  // else: an open error
};

class RegularFileRefuses : public ::testing::TestWithParam<Refusal> {};

// Each kind is made at the path and opened through ReturnsWithoutBlocking. A FIFO with no writer
// is the case an ordinary open would hang on. "missing" makes nothing, so the path does not exist.
TEST_P(RegularFileRefuses, WithoutBlocking) {
  TempDir dir;
  const std::string kind = GetParam().name;
  std::string path = dir.file("x");
  int listener = -1;
  if (kind == "fifo") {
    ASSERT_TRUE(lumadex::testing::MakeFifo(path));
  } else if (kind == "socket") {
    listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // Copying at most size-1 bytes keeps the zero that a{} left in the last byte as the
    // terminator.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
  } else if (kind == "device") {
    path = "/dev/zero";  // endless: reading it whole would never end
  } else if (kind == "folder") {
    path = dir.path();
  }
  RegularFile f = lumadex::testing::ReturnsWithoutBlocking(path, [&] { return RegularFile::open(path); });
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(f.notRegular(), GetParam().notRegular);
  EXPECT_EQ(f.error() != 0, !GetParam().notRegular);
  if (listener >= 0) ::close(listener);
}

// The fifth argument names each instance by its kind, for example WithoutBlocking/fifo.
INSTANTIATE_TEST_SUITE_P(Kinds, RegularFileRefuses,
                         ::testing::Values(Refusal{"fifo", true}, Refusal{"device", true}, Refusal{"folder", true},
                                           Refusal{"socket", false}, Refusal{"missing", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumadex
