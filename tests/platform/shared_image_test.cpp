// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Pictures shared with the X server: what is put is what the server shows,
// and a server that cannot share memory gets no shared picture (the saver
// then paints through the toolkit). Each test has an X server of its own.
#include "platform/x11_shared_image.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/private_x_server.h"

namespace lumadex::platform {
namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};

struct Connection {
  explicit Connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
  ~Connection() { xcb_disconnect(c); }
  xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }
  xcb_connection_t* c;
};

// A pixmap of the given depth, to put to and read back from.
xcb_pixmap_t MakePixmap(const Connection& x, int depth, int w, int h) {
  xcb_pixmap_t p = xcb_generate_id(x.c);
  xcb_create_pixmap(x.c, static_cast<std::uint8_t>(depth), p, x.screen()->root, static_cast<std::uint16_t>(w),
                    static_cast<std::uint16_t>(h));
  return p;
}

TEST(SharedImage, WhatIsPutIsWhatTheServerHasAndThePixelsMayChangeOnceRead) {
  testing::PrivateXServer server;
  const std::string display = server.start("640x480x24");
  if (display.empty()) GTEST_SKIP() << "no Xvfb";
  Connection x(display);
  auto img = SharedImage::Create(x.c, 64, 32);
  ASSERT_NE(img, nullptr);
  for (int y = 0; y < 32; ++y)
    for (int i = 0; i < 64 * 4; ++i) img->bits()[y * img->stride() + i] = static_cast<std::uint8_t>(i % 4 == 3 ? 0 : y * 7 + i);
  const xcb_pixmap_t pixmap = MakePixmap(x, 24, 100, 100);
  ASSERT_TRUE(img->fits(pixmap));
  img->put(pixmap, 8, 4, 20, 10, 50, 60);  // the rectangle at 8, 4 to 50, 60
  img->waitUntilRead();
  std::memset(img->bits(), 0xFF, img->stride() * 32);  // read already: the server keeps what it had
  std::unique_ptr<xcb_get_image_reply_t, Free> got(xcb_get_image_reply(
      x.c, xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 50, 60, 20, 10, 0xFFFFFFFFu), nullptr));
  ASSERT_TRUE(got);
  ASSERT_EQ(xcb_get_image_data_length(got.get()), 20 * 10 * 4);
  const std::uint8_t* data = xcb_get_image_data(got.get());
  for (int y = 0; y < 10; ++y)
    for (int i = 0; i < 20 * 4; ++i) {
      if (i % 4 == 3) continue;  // the unused byte
      ASSERT_EQ(data[y * 80 + i], static_cast<std::uint8_t>((y + 4) * 7 + 8 * 4 + i)) << "row " << y << " byte " << i;
    }
  // A drawable of another depth does not take the pixels as they are.
  EXPECT_FALSE(img->fits(MakePixmap(x, 32, 10, 10)));
}

TEST(SharedImage, AServerWithoutSharedMemoryGetsNone) {
  testing::PrivateXServer server;
  const std::string display = server.start("640x480x24", "MIT-SHM");
  if (display.empty()) GTEST_SKIP() << "no Xvfb";
  Connection x(display);
  ASSERT_FALSE(xcb_connection_has_error(x.c));
  EXPECT_EQ(SharedImage::Create(x.c, 64, 32), nullptr);
}

}  // namespace
}  // namespace lumadex::platform
