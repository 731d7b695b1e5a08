// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a part of the X display to a PNG file, for the README screenshot
// and for looking at what an end-to-end test saw:
//   screen_grab OUT.png [X Y W H]
//   screen_grab OUT.png --window   (the smallest box holding every pixel
//                                   that is not black: the one window on a
//                                   bare black screen)
#include <QImage>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const bool window = argc == 3 && std::string(argv[2]) == "--window";
  if (argc != 2 && argc != 6 && !window) {
    std::fprintf(stderr, "usage: %s OUT.png [X Y W H | --window]\n", argv[0]);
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
  QRect box(0, 0, w, h);
  if (window) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if ((img.pixel(i, j) & 0xFFFFFF) != 0) {
          x0 = std::min(x0, i);
          y0 = std::min(y0, j);
          x1 = std::max(x1, i);
          y1 = std::max(y1, j);
        }
    if (x1 >= 0) box = QRect(QPoint(x0, y0), QPoint(x1, y1));
  }
  const bool ok = img.copy(box).save(QString::fromLocal8Bit(argv[1]));
  std::free(r);
  xcb_disconnect(c);
  return ok ? 0 : 1;
}
