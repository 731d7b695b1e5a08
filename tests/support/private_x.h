// SPDX-License-Identifier: GPL-3.0-or-later
// An X server of a test's own (Xvfb on a free display number), so that no
// other test's windows, grabs or pointer moves can reach it, and a reader of
// the pixels it shows.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace lumadex::testing {

class PrivateXServer {
 public:
  // Starts the server; the display name, or "" when none could start.
  std::string start(const char* screen = "1024x768x24") {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char ch;
    while (pid_ > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(fds[0]);
    if (number.empty()) stop();
    return number.empty() ? std::string() : ":" + number;
  }
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  ~PrivateXServer() { stop(); }

 private:
  pid_t pid_ = -1;
};

struct Rgb {
  int r, g, b;
};

// Reads single pixels of a display's root window.
class ScreenReader {
 public:
  explicit ScreenReader(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return;
    }
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  }
  ~ScreenReader() {
    if (c_) xcb_disconnect(c_);
  }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;
  bool ok() const { return c_ != nullptr; }
  int width() const { return screen_->width_in_pixels; }
  int height() const { return screen_->height_in_pixels; }
  Rgb pixel(int x, int y) {
    auto* r = xcb_get_image_reply(c_,
                                  xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, static_cast<int16_t>(x),
                                                static_cast<int16_t>(y), 1, 1, ~0u),
                                  nullptr);
    if (!r) return {-1, -1, -1};
    const std::uint8_t* d = xcb_get_image_data(r);
    Rgb out{d[2], d[1], d[0]};
    std::free(r);
    return out;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
};

inline bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12;
}

}  // namespace lumadex::testing
