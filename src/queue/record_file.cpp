// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/record_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace lumadex::queue {

namespace {

// Process-wide switch read by lock, unlock and both write paths; when false, no range is locked
// and no signal is held.
std::atomic<bool> g_locking{true};
// The injected-failure counters are only consumed in readAt, each by compare-exchange, so
// concurrent readers never take the same failure twice.
std::atomic<int> g_injectedFailures{0};
std::atomic<int> g_readsBeforeFailures{0};
std::atomic<int> g_injectedError{0};

// How long a transfer waits for another process's lock before it fails.
constexpr auto kLockPatience = std::chrono::milliseconds(250);
// Pause between non-blocking lock attempts; within the 250 ms patience that allows at most about
// 1250 attempts.
constexpr auto kLockPause = std::chrono::microseconds(200);

// Holds SIGTERM, SIGINT, SIGHUP and SIGQUIT back for its lifetime; a signal
// that arrives meanwhile is delivered when the mask is restored.
class TerminationSignalsHeld {
 public:
  TerminationSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGQUIT);
    // held_ is true only if the mask really changed, so the destructor restores only a mask it
    // changed; previous_ keeps the caller's mask.
    held_ = pthread_sigmask(SIG_BLOCK, &set, &previous_) == 0;
  }
  ~TerminationSignalsHeld() {
    if (held_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
  TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
  bool held_ = false;
};

// Reads until `length` bytes or the end of the file; -1 on an error.
ssize_t readFully(int fd, std::uint8_t* buf, size_t length, std::uint64_t offset) {
  size_t done = 0;
  while (done < length) {
    // pread takes its own offset and leaves the shared file position alone; a call cut short by a
    // signal (EINTR) is simply repeated.
    ssize_t n = pread(fd, buf + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // Zero bytes means the end of the file: the count read so far is returned, possibly less than
    // length.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool writeFully(int fd, const std::uint8_t* buf, size_t length, std::uint64_t offset) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = pwrite(fd, buf + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that makes no progress is a failure, so the loop cannot spin forever.
    if (n == 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

namespace testing {
void SetRecordLocking(bool on) { g_locking = on; }
// The error and the skip count are stored before the failure count; with these sequentially
// consistent atomics, a reader that sees the new count also sees its error.
void InjectReadFailures(int count, int err, int after) {
  g_injectedError = err;
  g_readsBeforeFailures = after;
  g_injectedFailures = count;
}
}  // namespace testing

std::optional<RecordFile> RecordFile::open(const std::string& path, Mode mode, int* errnoOut) {
  // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and with it the open
  // file description that holds the locks.
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::Write: flags |= O_RDWR; break;
    case Mode::WriteCreate: flags |= O_RDWR | O_CREAT; break;
  }
  int fd;
  do {
    // The 0666 mode matters only when O_CREAT creates the file; the process umask still applies.
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errnoOut) *errnoOut = errno;
    return std::nullopt;
  }
  // errnoOut is set to 0 on success, so a reused variable never carries an older cause.
  if (errnoOut) *errnoOut = 0;
  return RecordFile(fd);
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before another is taken, and the source is left at -1 so its
    // destructor closes nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    error_ = other.error_;
    other.fd_ = -1;
  }
  return *this;
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RecordFile::lock(std::uint64_t offset, size_t length, bool exclusive) {
  if (!g_locking) return true;
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  // An l_len of 0 would lock from offset to any end of the file, so lockLength is expected to be
  // nonzero.
  fl.l_len = static_cast<off_t>(length);
  // Open-file-description locks require l_pid to be 0; fcntl rejects them otherwise.
  fl.l_pid = 0;
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    // F_OFD_SETLK does not wait; a conflict gives EAGAIN or EACCES and is polled here, so the wait
    // stays bounded by the deadline.
    if (fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      error_ = errno;
      return false;
    }
    // Once the deadline passes, any conflict is reported as EAGAIN, which callers treat as worth
    // another try.
    if (std::chrono::steady_clock::now() >= deadline) {
      error_ = EAGAIN;
      return false;
    }
    std::this_thread::sleep_for(kLockPause);
  }
}

void RecordFile::unlock(std::uint64_t offset, size_t length) {
  if (!g_locking) return;
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  // The unlock result is ignored; closing the descriptor releases every lock of this open anyway.
  fcntl(fd_, F_OFD_SETLK, &fl);
}

ssize_t RecordFile::readAt(std::uint8_t* buf, size_t length, std::uint64_t offset) {
  // A read first takes one from the let-through count and, if it got one, passes; otherwise it
  // takes one failure. With after = 1 and count = 2, the first read passes, the next two fail with
  // err and the fourth reads normally.
  bool passed = false;
  for (int before = g_readsBeforeFailures.load(); before > 0 && !passed; before = g_readsBeforeFailures.load())
    passed = g_readsBeforeFailures.compare_exchange_weak(before, before - 1);
  for (int left = passed ? 0 : g_injectedFailures.load(); left > 0; left = g_injectedFailures.load()) {
    if (g_injectedFailures.compare_exchange_weak(left, left - 1)) {
      error_ = g_injectedError.load();
      return -1;
    }
  }
  ssize_t n = readFully(fd_, buf, length, offset);
  if (n < 0) {
    error_ = errno;
    return -1;
  }
  // A read that stops short of a file that goes on is a failed read, not
  // a short record.
  struct stat st;
  // If fstat itself fails, the short count is returned as an end-of-file record.
  if (static_cast<size_t>(n) < length && ::fstat(fd_, &st) == 0 &&
      static_cast<std::uint64_t>(st.st_size) > offset + static_cast<std::uint64_t>(n)) {
    error_ = EIO;
    return -1;
  }
  return n;
}

std::optional<std::vector<std::uint8_t>> RecordFile::readRecord(std::uint64_t offset, size_t length,
                                                                size_t lockLength) {
  // error_ is reset first, so error() after a success reads 0.
  error_ = 0;
  // lockLength may exceed length: a three-byte signature read can lock the whole header and so
  // never sees half of a header write.
  if (!lock(offset, lockLength, false)) return std::nullopt;
  std::vector<std::uint8_t> buf(length);
  ssize_t n = readAt(buf.data(), length, offset);
  // The lock is dropped before the result is checked, so a failed read never keeps it.
  unlock(offset, lockLength);
  if (n < 0) return std::nullopt;
  // The buffer shrinks to what the file held, giving a short record at the end of the file.
  buf.resize(static_cast<size_t>(n));
  return buf;
}

bool RecordFile::writeRecord(std::uint64_t offset, std::span<const std::uint8_t> bytes, size_t lockLength) {
  error_ = 0;
  // held is declared before the lock, so signals stay held until after unlock; a stop request that
  // arrives mid-write is delivered only once the record is whole and unlocked.
  std::optional<TerminationSignalsHeld> held;
  if (g_locking) held.emplace();
  if (!lock(offset, lockLength, true)) return false;
  bool ok = writeFully(fd_, bytes.data(), bytes.size(), offset);
  // errno may be 0 when pwrite made no progress, so EIO stands in to keep error() nonzero after a
  // failure.
  if (!ok) error_ = errno ? errno : EIO;
  unlock(offset, lockLength);
  return ok;
}

bool RecordFile::updateRecord(std::uint64_t offset, size_t length, size_t lockLength,
                              const std::function<bool(std::vector<std::uint8_t>&)>& edit) {
  error_ = 0;
  std::optional<TerminationSignalsHeld> held;
  if (g_locking) held.emplace();
  if (!lock(offset, lockLength, true)) return false;
  std::vector<std::uint8_t> buf(length);
  bool ok = false;
  // The read and the write happen under the same exclusive lock, so no other process can write the
  // record between them.
  ssize_t n = readAt(buf.data(), length, offset);
  if (n >= 0) {
    buf.resize(static_cast<size_t>(n));
    if (edit(buf)) {
      // Only buf.size() bytes are written back, so a record that was short at the end of the file
      // stays as long as edit leaves it.
      ok = writeFully(fd_, buf.data(), buf.size(), offset);
      if (!ok) error_ = errno ? errno : EIO;
    }
  }
  unlock(offset, lockLength);
  return ok;
}

}  // namespace lumadex::queue
