// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A picture kept in memory that the X server reads itself (the MIT-SHM
// extension): a window is given rectangles of it without their pixels
// being copied on this side first. The saver's transitions draw straight
// into it, so that a frame that changes the whole of a 4K screen costs the
// server's copy alone, not a copy into a toolkit's backing store before it.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumadex::platform {

class SharedImage {
 public:
  // A picture of width x height pixels (4 bytes each: blue, green, red,
  // unused) for windows of depth 24 on `connection`; null where the server
  // has no shared memory, cannot attach this process's memory (a remote
  // display), or lays such pixels out otherwise.
  static std::unique_ptr<SharedImage> Create(xcb_connection_t* connection, int width, int height);
  ~SharedImage();
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  std::uint8_t* bits() const { return pixels_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t stride() const { return static_cast<std::size_t>(width_) * 4; }

  // Whether `window` takes these pixels as they are (its depth is 24).
  bool fits(xcb_window_t window) const;
  // Puts the rectangle at x, y of w x h pixels to `window` at dx, dy, and
  // sends it on. The server reads the pixels when it gets to the request.
  void put(xcb_window_t window, int x, int y, int w, int h, int dx, int dy);
  // Waits until the server has read everything put so far: the pixels may
  // be changed again after this.
  void waitUntilRead();

 private:
  SharedImage() = default;

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t segment_ = 0;
  xcb_gcontext_t gc_ = 0;
  std::uint8_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  bool unread_ = false;  // a put the server may not have read yet
};

}  // namespace lumadex::platform
