// SPDX-License-Identifier: GPL-3.0-or-later
// A file or folder that nothing may write while the guard lives, even a
// test running as root: the immutable attribute where the file system has
// it, else the write bits taken away. ok() tells whether either worked.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace lumadex::testing {

class Unwritable {
 public:
  explicit Unwritable(std::string path) : path_(std::move(path)) {
    if (setImmutable(true)) {
      immutable_ = true;
    } else {
      struct stat st {};
      if (::stat(path_.c_str(), &st) == 0) {
        mode_ = st.st_mode & 07777;
        ::chmod(path_.c_str(), mode_ & ~0222);
      }
    }
    ok_ = !writable();
  }
  ~Unwritable() {
    if (immutable_) setImmutable(false);
    else if (mode_) ::chmod(path_.c_str(), mode_);
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;
  bool ok() const { return ok_; }

 private:
  bool setImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }
  bool writable() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      const std::string probe = path_ + "/.probe";
      const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) return false;
      ::close(fd);
      ::unlink(probe.c_str());
      return true;
    }
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  std::string path_;
  bool immutable_ = false;
  mode_t mode_ = 0;
  bool ok_ = false;
};

}  // namespace lumadex::testing
