// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace lumadex {

RegularFile RegularFile::open(const std::string& path) {
  RegularFile f;
  int fd;
  do {
    // O_NONBLOCK keeps a FIFO with no writer from stalling the open, and an open cut short by a
    // signal is simply tried again.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    f.error_ = errno;
    return f;
  }
  struct stat st {};
  // The type is checked on the opened descriptor, not on the path, so it belongs to the very file
  // that will be read.
  if (::fstat(fd, &st) != 0) {
    f.error_ = errno;
    ::close(fd);
    return f;
  }
  if (!S_ISREG(st.st_mode)) {
    // error_ stays 0 here, so callers tell a refused file type from a failed open by notRegular().
    f.notRegular_ = true;
    ::close(fd);
    return f;
  }
  f.fd_ = fd;
  f.size_ = static_cast<std::uint64_t>(st.st_size);
  return f;
}

// The source's descriptor becomes -1, so its destructor does not close the file now owned here.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      notRegular_(other.notRegular_),
      size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    notRegular_ = other.notRegular_;
    size_ = other.size_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

ssize_t RegularFile::read(void* into, std::size_t length) {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  ssize_t n;
  do {
    n = ::read(fd_, into, length);
  } while (n < 0 && errno == EINTR);
  if (n < 0) error_ = errno;
  return n;
}

ssize_t RegularFile::readFully(void* into, std::size_t length) {
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = read(static_cast<char*>(into) + got, length - got);
    if (n < 0) return -1;
    // End of file stops the loop early, so the count can be below length; a failure after some
    // bytes returns -1 and the count is lost.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace lumadex
