// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/start_marks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace lumadex {

namespace {

void mark(const char* stage, bool once) {
  static std::mutex mutex;
  // The file is opened on the first call only; with the variable unset or empty, fd stays -1 and
  // every call returns at once.
  static int fd = [] {
    const char* path = std::getenv("LUMADEX32_START_MARKS");
    return path && *path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
  }();
  if (fd < 0) return;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  std::lock_guard lock(mutex);
  static std::set<std::string> seen;
  // Every stage goes into seen, but only StartMark returns on a repeat; RepeatMark writes a line
  // each time.
  if (!seen.insert(stage).second && once) return;
  char line[128];
  const int n = std::snprintf(line, sizeof line, "%s %lld\n", stage,
                              static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  if (n > 0) (void)!::write(fd, line, static_cast<size_t>(std::min<int>(n, sizeof line - 1)));
}

}  // namespace

void StartMark(const char* stage) { mark(stage, true); }

void RepeatMark(const char* stage) { mark(stage, false); }

}  // namespace lumadex
