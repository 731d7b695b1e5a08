// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what an X server shows: single pixels of the root window and
// where a window is shown, for end-to-end tests that bring up a server of
// their own.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The screen position of the corner of a shown window's inside, found by
// its caption among the root's windows and the frames a window manager put
// them in; nothing when no such window is shown.
inline std::optional<std::pair<int, int>> ShownWindowCorner(xcb_connection_t* c, xcb_window_t root,
                                                            const std::string& caption, xcb_window_t parent = 0,
                                                            int depth = 0) {
  if (parent == 0) parent = root;
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
  if (!tree) return std::nullopt;
  std::vector<xcb_window_t> children(xcb_query_tree_children(tree),
                                     xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
  std::free(tree);
  for (xcb_window_t w : children) {
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (!shown) continue;
    auto* name = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    const bool found = name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                           static_cast<size_t>(xcb_get_property_value_length(name))) == caption;
    std::free(name);
    if (found) {
      auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
      if (!at) return std::nullopt;
      std::pair<int, int> corner{at->dst_x, at->dst_y};
      std::free(at);
      return corner;
    }
    if (depth < 2)
      if (auto inner = ShownWindowCorner(c, root, caption, w, depth + 1)) return inner;
  }
  return std::nullopt;
}

inline bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12;
}

}  // namespace lumadex::testing
