// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace lumadex::platform {
namespace {

// Output past this cap is still read and dropped, so the pipe keeps draining.
constexpr std::size_t kMaxOutput = 1u << 20;
// This is both the poll wait and the sleep step, so it sets how often waitpid checks on the child.
constexpr int kPollMilliseconds = 10;

// The destructor closes whichever ends are still open on every return path.
struct Pipe {
  int fd[2] = {-1, -1};
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
};

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         bool captureOutput) {
  CommandResult result;
  if (argv.empty()) return result;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  Pipe out;
  // O_CLOEXEC keeps the pipe out of other children. The dup2 onto fd 1 gives the child a copy that
  // does stay open across exec.
  if (captureOutput && ::pipe2(out.fd, O_CLOEXEC) != 0) return result;
  // Our end never blocks, so a helper the program left running with the
  // pipe open cannot hold us up.
  if (captureOutput) ::fcntl(out.fd[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (captureOutput)
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawnp searches PATH. Any failure leaves started false.
  int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  result.started = true;
  if (captureOutput) {
    ::close(out.fd[1]);
    out.fd[1] = -1;
  }

  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  bool exited = false;
  while (!exited) {
    if (captureOutput && out.fd[0] >= 0) {
      pollfd p{out.fd[0], POLLIN, 0};
      if (::poll(&p, 1, kPollMilliseconds) > 0) {
        char buf[4096];
        ssize_t n = ::read(out.fd[0], buf, sizeof buf);
        if (n > 0 && result.output.size() < kMaxOutput)
          result.output.append(buf, std::min<std::size_t>(n, kMaxOutput - result.output.size()));
        // EAGAIN only means nothing is there yet. End-of-file or a real error closes our end, and
        // after that the loop only sleeps.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
          ::close(out.fd[0]);
          out.fd[0] = -1;
        }
      }
    } else {
      ::usleep(kPollMilliseconds * 1000);
    }
    // WNOHANG returns 0 while the child still runs.
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) exited = true;
    else if (w < 0 && errno != EINTR) break;
    else if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return result;
    }
  }
  // Whatever the program wrote just before it ended.
  while (captureOutput && out.fd[0] >= 0 && result.output.size() < kMaxOutput) {
    char buf[4096];
    ssize_t n = ::read(out.fd[0], buf, sizeof buf);
    // Reading stops at end-of-file, or at EAGAIN when a descendant still holds the pipe open.
    if (n <= 0) break;
    result.output.append(buf, std::min<std::size_t>(n, kMaxOutput - result.output.size()));
  }
  // A child killed by a signal, or a failing waitpid, leaves exitCode at -1.
  if (exited && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace lumadex::platform
