// SPDX-License-Identifier: GPL-3.0-or-later
// Starting one of our programs (or a peer's) from a test, with environment
// values of the test's own and its output in files.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumadex::testing {

struct SpawnOptions {
  std::vector<std::pair<std::string, std::string>> set;  // environment values to set
  std::vector<std::string> unset;                        // and to remove
  std::string out, err;                                  // files for the output ("" keeps it)
  std::function<void()> inChild;                         // runs in the child before exec
};

// Starts argv[0] (looked up on the PATH when it holds no "/"); the child's pid.
inline pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& o) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (o.inChild) o.inChild();
  for (const auto& [name, value] : o.set) ::setenv(name.c_str(), value.c_str(), 1);
  for (const auto& name : o.unset) ::unsetenv(name.c_str());
  if (!o.out.empty() && !std::freopen(o.out.c_str(), "w", stdout)) _exit(126);
  if (!o.err.empty() && !std::freopen(o.err.c_str(), "w", stderr)) _exit(126);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  _exit(127);
}

// Waits for a child; its exit status, or -1 when a signal ended it.
inline int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lumadex::testing
