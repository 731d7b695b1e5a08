// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a part of the X display to a PNG file, for the README screenshot
// and for looking at what an end-to-end test saw:
//   screen_grab OUT.png [X Y W H]
#include <QImage>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: %s OUT.png [X Y W H]\n", argv[0]);
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  int x = 0, y = 0, w = s->width_in_pixels, h = s->height_in_pixels;
  if (argc == 6) {
    x = std::atoi(argv[2]);
    y = std::atoi(argv[3]);
    w = std::atoi(argv[4]);
    h = std::atoi(argv[5]);
  }
  auto* r = xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, static_cast<int16_t>(x),
                                              static_cast<int16_t>(y), static_cast<uint16_t>(w),
                                              static_cast<uint16_t>(h), ~0u),
                                nullptr);
  if (!r || r->depth != 24) {
    std::fprintf(stderr, "cannot read the screen (a 24-bit display is needed)\n");
    return 1;
  }
  QImage img(xcb_get_image_data(r), w, h, w * 4, QImage::Format_RGB32);
  const bool ok = img.copy().save(QString::fromLocal8Bit(argv[1]));
  std::free(r);
  xcb_disconnect(c);
  return ok ? 0 : 1;
}
