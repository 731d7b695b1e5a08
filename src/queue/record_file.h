// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One open queue file and locked transfers of whole records. Two processes
// use the same file at once, and a plain read can see half of a concurrent
// write, so every transfer holds a byte-range lock over its record (shared
// to read, exclusive to write); the lock is an open-file-description lock,
// so it belongs to this open and is released when the file closes. Writes
// hold the termination signals back, so a stop request never leaves half a
// record behind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumadex::queue {

class RecordFile {
 public:
  enum class Mode { Read, Write, WriteCreate };
  // Nothing when the file cannot be opened; errnoOut receives the cause.
  static std::optional<RecordFile> open(const std::string& path, Mode mode, int* errnoOut = nullptr);

  RecordFile(RecordFile&& other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Reads up to `length` bytes at `offset` under a shared lock over
  // `lockLength` bytes. Fewer bytes come back where the file ends; nothing
  // when the lock is not had in time or the read fails (error() tells why).
  std::optional<std::vector<std::uint8_t>> readRecord(std::uint64_t offset, size_t length, size_t lockLength);
  // Writes the bytes at `offset` under an exclusive lock over `lockLength`
  // bytes, with the termination signals held back. False on any failure.
  bool writeRecord(std::uint64_t offset, std::span<const std::uint8_t> bytes, size_t lockLength);
  // Under one exclusive lock: reads up to `length` bytes, lets `edit` change
  // them (it returns false to leave the record alone) and writes back what
  // it leaves in the buffer. False when anything fails or edit refuses
  // (then error() is 0).
  bool updateRecord(std::uint64_t offset, size_t length, size_t lockLength,
                    const std::function<bool(std::vector<std::uint8_t>&)>& edit);
  int fd() const { return fd_; }
  // Why the last transfer failed: EAGAIN when another process held the
  // record past the patience, EIO for a read that ended before the file
  // does, else the system's error; 0 after a success or a refused edit.
  int error() const { return error_; }

 private:
  explicit RecordFile(int fd) : fd_(fd) {}
  bool lock(std::uint64_t offset, size_t length, bool exclusive);
  void unlock(std::uint64_t offset, size_t length);
  // Reads `length` bytes or up to the end of the file; -1 with error_ set.
  ssize_t readAt(std::uint8_t* buf, size_t length, std::uint64_t offset);
  int fd_ = -1;
  int error_ = 0;
};

namespace testing {
// Switches record locking and signal holding off, so a test can show that
// its detector finds torn records without them. On by default.
void SetRecordLocking(bool on);
// Lets `after` record reads through, then makes the next `count` fail with
// the error `err` (EIO, EACCES, ...), as a failing disk or a changed
// permission would.
void InjectReadFailures(int count, int err, int after = 0);
}  // namespace testing

}  // namespace lumadex::queue
