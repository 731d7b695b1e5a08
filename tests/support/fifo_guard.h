// SPDX-License-Identifier: GPL-3.0-or-later
// A FIFO in place of a file, and a call made on it that must not block.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace lumadex::testing {

// Makes a FIFO at `path` (nobody writes to it); false when it cannot.
inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs `call` on a thread of its own and returns what it returns. When it
// has not returned within `limit` (blocked in an open or a read of the
// FIFO), the test fails, and the FIFO is then opened for writing and closed
// once so that the blocked call sees its end and the test goes on instead
// of hanging.
template <typename Call>
auto ReturnsWithoutBlocking(const std::string& fifo, Call call,
                            std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto done = std::async(std::launch::async, std::move(call));
  if (done.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "the call blocked on the FIFO " << fifo;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (w >= 0) ::close(w);
    }
  }
  return done.get();
}

}  // namespace lumadex::testing
