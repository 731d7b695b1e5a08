// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what an X server shows: single pixels of the root window, for
// end-to-end tests that bring up a server of their own.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/private_x_server.h"

namespace lumadex::testing {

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

 protected:
  // For tests that also drive the display (windows, synthetic input).
  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
};

inline bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12;
}

}  // namespace lumadex::testing
