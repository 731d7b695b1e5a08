// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Opening a file the program reads as data (a picture, a sound) by a path
// the user gave. The open never waits: it is made with O_NONBLOCK, so a FIFO
// without a writer or a device cannot stall the caller, and anything but a
// regular file is refused (checked on the open descriptor, so a file swapped
// after an earlier look is caught too) before a byte is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace lumadex {

class RegularFile {
 public:
  // Opens `path` for reading. On failure the file is not open and error()
  // holds the errno of the open, or 0 with notRegular() set when the path
  // names a FIFO, a socket, a device or a folder.
  static RegularFile open(const std::string& path);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  bool isOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  bool notRegular() const { return notRegular_; }
  // The size the file had when it was opened.
  std::uint64_t size() const { return size_; }

  // Reads up to `length` bytes at the current offset, again after a signal;
  // the count read (0 at the end), or -1 with the errno in error().
  ssize_t read(void* into, std::size_t length);
  // Reads until `length` bytes are in or the file ends; the count read, or
  // -1 with the errno in error().
  ssize_t readFully(void* into, std::size_t length);

 private:
  RegularFile() = default;
  int fd_ = -1;
  int error_ = 0;
  bool notRegular_ = false;
  std::uint64_t size_ = 0;
};

}  // namespace lumadex
