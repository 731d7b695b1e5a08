// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11_shared_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstdlib>

namespace lumadex::platform {
namespace {

// Whether depth-24 pixels are 32 bits each, least significant byte first:
// blue, green, red, unused in memory, as the pictures are kept.
bool ServerTakesBgrx(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24) return f.data->bits_per_pixel == 32;
  return false;
}

}  // namespace

std::unique_ptr<SharedImage> SharedImage::Create(xcb_connection_t* c, int width, int height) {
  if (!c || xcb_connection_has_error(c) || width <= 0 || height <= 0 || width > 32767 || height > 32767)
    return nullptr;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
  if (!ext || !ext->present || !ServerTakesBgrx(c)) return nullptr;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen || screen->root_depth != 24) return nullptr;

  std::unique_ptr<SharedImage> img(new SharedImage);
  img->connection_ = c;
  img->width_ = width;
  img->height_ = height;
  const std::size_t bytes = img->stride() * static_cast<std::size_t>(height);
  const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return nullptr;
  void* at = ::shmat(id, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    ::shmctl(id, IPC_RMID, nullptr);
    return nullptr;
  }
  img->pixels_ = static_cast<std::uint8_t*>(at);
  img->segment_ = xcb_generate_id(c);
  xcb_void_cookie_t attached = xcb_shm_attach_checked(c, img->segment_, static_cast<std::uint32_t>(id), 0);
  xcb_generic_error_t* error = xcb_request_check(c, attached);
  // Once the server holds it (or has refused it), the segment goes when
  // both sides let it go: nothing is left behind whatever way this ends.
  ::shmctl(id, IPC_RMID, nullptr);
  if (error) {
    std::free(error);
    img->segment_ = 0;
    return nullptr;  // the destructor detaches the memory
  }
  img->gc_ = xcb_generate_id(c);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(c, img->gc_, screen->root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  return img;
}

SharedImage::~SharedImage() {
  if (connection_ && !xcb_connection_has_error(connection_)) {
    if (gc_) xcb_free_gc(connection_, gc_);
    if (segment_) {
      xcb_shm_detach(connection_, segment_);
      // The server may still be reading a put: the memory goes only after.
      unread_ = true;
      waitUntilRead();
    }
  }
  if (pixels_) ::shmdt(pixels_);
}

bool SharedImage::fits(xcb_window_t window) const {
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
  const bool ok = g && g->depth == 24;
  std::free(g);
  return ok;
}

void SharedImage::put(xcb_window_t window, int x, int y, int w, int h, int dx, int dy) {
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width_ || y + h > height_) return;
  xcb_shm_put_image(connection_, window, gc_, static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_),
                    static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(w),
                    static_cast<std::uint16_t>(h), static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy), 24,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  xcb_flush(connection_);
  unread_ = true;
}

void SharedImage::waitUntilRead() {
  if (!unread_) return;
  // The server handles requests in order: once it answers this one, it has
  // done every put sent before.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  unread_ = false;
}

}  // namespace lumadex::platform
