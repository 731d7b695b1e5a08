// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/detached_process.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace lumadex::platform {

namespace {

// Writes all of a small buffer, retrying on interrupts.
void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

int StartDetached(const std::vector<std::string>& argv, StartPriority priority) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The middle process starts the program and ends at once, so the program
  // is handed to init (or the nearest subreaper) and never becomes our
  // zombie. A pipe carries back its process id, or -1 when exec failed.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t middle = ::fork();
  if (middle < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return -1;
  }
  if (middle == 0) {
    ::close(report[0]);
    ::setsid();
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) _exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(status[0]);
      ::signal(SIGPIPE, SIG_DFL);
      if (priority == StartPriority::Idle) {
        ::setpriority(PRIO_PROCESS, 0, 19);
        sched_param param{};
        ::sched_setscheduler(0, SCHED_IDLE, &param);
      }
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        if (null > 2) ::close(null);
      }
      ::execvp(args[0], args.data());
      const int failed = errno;
      WriteAll(status[1], &failed, sizeof failed);
      _exit(127);
    }
    ::close(status[1]);
    int result = -1;
    if (child > 0) {
      int failed = 0;
      ssize_t n;
      do n = ::read(status[0], &failed, sizeof failed);
      while (n < 0 && errno == EINTR);
      if (n == 0) result = static_cast<int>(child);  // exec closed the pipe: started
    }
    WriteAll(report[1], &result, sizeof result);
    _exit(0);
  }
  ::close(report[1]);
  int pid = -1;
  ssize_t n;
  do n = ::read(report[0], &pid, sizeof pid);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(sizeof pid) ? pid : -1;
}

}  // namespace lumadex::platform
