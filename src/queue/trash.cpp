// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace lumadex::queue {

namespace {

// The original path as the ".trashinfo" format wants it: percent-encoded
// bytes, with "/" and the unreserved characters left as they are.
std::string EncodePath(const std::string& path) {
  // Every byte outside the kept set becomes % followed by two upper-case hex digits, one escape
  // per byte. A space gives %20, and a two-byte UTF-8 letter gives two escapes.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string LocalTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  // Local time without a zone, the form the DeletionDate line holds.
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

// When errno is 0 the fallback is returned, so a failure never reads as 0, the success value.
int LastErrno(int fallback) { return errno != 0 ? errno : fallback; }

}  // namespace

std::string HomeTrashFolder() {
  // A relative XDG_DATA_HOME is ignored, and HOME is used instead.
  if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d == '/') return std::string(d) + "/Trash";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/Trash";
  return {};
}

int MoveToTrash(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string trash = HomeTrashFolder();
  if (trash.empty()) return ENOENT;
  // Errors here are ignored; a missing folder shows up later when the open of the info file fails.
  fs::create_directories(trash + "/files", ec);
  fs::create_directories(trash + "/info", ec);
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return ec.value();
  const std::string name = absolute.filename().string();

  // The info file is made first and exclusively: it reserves the name.
  std::string chosen;
  std::string infoPath;
  int fd = -1;
  for (int n = 1; n < 10000 && fd < 0; ++n) {
    // The first try keeps the name, and later tries put the number before the extension: cat.jpg,
    // then cat.2.jpg, then cat.3.jpg.
    chosen = n == 1 ? name : absolute.stem().string() + "." + std::to_string(n) + absolute.extension().string();
    infoPath = trash + "/info/" + chosen + ".trashinfo";
    if (fs::exists(trash + "/files/" + chosen, ec)) continue;
    // O_EXCL makes the claim atomic. A name that is already taken fails with EEXIST and the loop
    // tries the next number, while any other error stops at once.
    fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return LastErrno(EIO);
  }
  if (fd < 0) return EEXIST;
  const std::string info =
      "[Trash Info]\nPath=" + EncodePath(absolute.string()) + "\nDeletionDate=" + LocalTimeNow() + "\n";
  const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
  ::close(fd);
  if (!written) {
    ::unlink(infoPath.c_str());
    return EIO;
  }

  const std::string target = trash + "/files/" + chosen;
  if (::rename(absolute.c_str(), target.c_str()) == 0) return 0;
  int error = errno;
  if (error == EXDEV) {
    // Rename cannot cross file systems, so the file is copied instead. copy_options::none makes
    // the copy fail rather than overwrite an existing target, and if the copy or the unlink fails,
    // the copy in the trash is removed.
    fs::copy_file(absolute, target, fs::copy_options::none, ec);
    if (!ec && ::unlink(absolute.c_str()) == 0) return 0;
    error = ec ? ec.value() : LastErrno(EIO);
    fs::remove(target, ec);
  }
  ::unlink(infoPath.c_str());
  return error;
}

}  // namespace lumadex::queue
