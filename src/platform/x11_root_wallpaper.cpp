// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11_root_wallpaper.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop_layout.h"

namespace lumadex::platform {
namespace {

// xcb hands replies over in malloc'd memory that the caller frees with free, which this deleter
// does.
struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

struct Connection {
  xcb_connection_t* c = nullptr;
  int screen = 0;
  // A null display name makes xcb_connect use DISPLAY and store the default screen number in
  // `screen`.
  Connection() : c(xcb_connect(nullptr, &screen)) {}
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
  // xcb_connect returns an error-state connection rather than null on failure, so has_error is
  // checked too.
  bool ok() const { return c && !xcb_connection_has_error(c); }
};

xcb_screen_t* screenOf(xcb_connection_t* c, int n) {
  // Counts `n` down while walking the roots. A screen number beyond the last root gives null.
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; --n, xcb_screen_next(&it))
    if (n == 0) return it.data;
  return nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The pixmap named by a root window property, if any.
std::optional<xcb_pixmap_t> pixmapProperty(xcb_connection_t* c, xcb_window_t root, xcb_atom_t prop) {
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, prop, XCB_ATOM_PIXMAP, 0, 1), nullptr));
  if (!r || r->type != XCB_ATOM_PIXMAP || r->format != 32 || xcb_get_property_value_length(r.get()) != 4)
    return std::nullopt;
  return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(r.get()));
}

// How 0x00RRGGBB becomes a pixel value of the screen's visual.
struct PixelFormat {
  int bitsPerPixel = 0;
  bool lsbFirst = true;
  std::uint32_t masks[3] = {};  // red, green, blue

  std::uint32_t convert(std::uint32_t rgb) const {
    std::uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
      // Channel i is red, green and blue in turn, taken from bits 16, 8 and 0 of 0x00RRGGBB.
      std::uint32_t channel = (rgb >> (16 - 8 * i)) & 0xff;
      std::uint32_t mask = masks[i];
      int shift = std::countr_zero(mask);
      int width = std::popcount(mask);
      // For a 5-bit red mask 0xF800, shift is 11 and width 5, so 0xFF becomes 0x1F and then
      // 0xF800. An 8-bit mask keeps the value, and a 10-bit one shifts it left by 2.
      std::uint32_t scaled = width >= 8 ? channel << (width - 8) : channel >> (8 - width);
      v |= (scaled << shift) & mask;
    }
    return v;
  }
};

std::optional<PixelFormat> pixelFormat(xcb_connection_t* c, const xcb_screen_t* screen) {
  PixelFormat f;
  const xcb_setup_t* setup = xcb_get_setup(c);
  f.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == screen->root_depth) f.bitsPerPixel = it.data->bits_per_pixel;
  // Only 16 and 32 bits per pixel are handled, because imageBytes writes whole bytes per pixel.
  if (f.bitsPerPixel != 16 && f.bitsPerPixel != 32) return std::nullopt;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    if (d.data->depth != screen->root_depth) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != screen->root_visual) continue;
      // Only visuals with per-channel masks can be converted with convert; any other class, or a
      // zero mask, refuses the screen.
      if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR && v.data->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
        return std::nullopt;
      f.masks[0] = v.data->red_mask;
      f.masks[1] = v.data->green_mask;
      f.masks[2] = v.data->blue_mask;
      if (f.masks[0] == 0 || f.masks[1] == 0 || f.masks[2] == 0) return std::nullopt;
      return f;
    }
  }
  return std::nullopt;
}

// The desktop picture as the bytes of a ZPixmap image (scanlines padded to
// 32 bits, which both 16- and 32-bit formats meet at even widths; odd
// 16-bit widths get the padding explicitly).
std::vector<std::uint8_t> imageBytes(const OwnedPicture& desk, const PixelFormat& f, std::size_t& lineBytes) {
  const std::size_t bytesPerPixel = static_cast<std::size_t>(f.bitsPerPixel) / 8;
  // Rows are padded to 4 bytes. A width of 1025 at 16 bpp takes 2050 bytes, padded to 2052; at 32
  // bpp, 4100 needs no padding.
  lineBytes = (static_cast<std::size_t>(desk.width) * bytesPerPixel + 3) / 4 * 4;
  std::vector<std::uint8_t> out(lineBytes * desk.height);
  for (int y = 0; y < desk.height; ++y) {
    std::uint8_t* p = out.data() + lineBytes * y;
    for (int x = 0; x < desk.width; ++x, p += bytesPerPixel) {
      std::uint32_t v = f.convert(desk.pixels[static_cast<std::size_t>(y) * desk.width + x]);
      for (std::size_t b = 0; b < bytesPerPixel; ++b) {
        // v >> 8*b is the b-th least significant byte. It goes at offset b for LSB-first servers
        // and mirrored for MSB-first ones.
        std::size_t at = f.lsbFirst ? b : bytesPerPixel - 1 - b;
        p[at] = static_cast<std::uint8_t>(v >> (8 * b));
      }
    }
  }
  return out;
}

}  // namespace

bool SetRootWindowWallpaper(const PixelView& picture, bool tiled, int originX, int originY,
                            std::uint32_t background) {
  // Without DISPLAY, no connection is attempted.
  if (!picture.valid() || std::getenv("DISPLAY") == nullptr) return false;
  Connection x;
  if (!x.ok()) return false;
  xcb_screen_t* screen = screenOf(x.c, x.screen);
  if (!screen) return false;
  auto format = pixelFormat(x.c, screen);
  if (!format) return false;

  // Tiling, origin and background are all applied here, on a picture the size of the root.
  OwnedPicture desk = ComposeDesktop(picture, screen->width_in_pixels, screen->height_in_pixels, tiled,
                                     originX, originY, background);
  std::size_t lineBytes = 0;
  std::vector<std::uint8_t> bytes = imageBytes(desk, *format, lineBytes);

  const xcb_window_t root = screen->root;
  const xcb_atom_t rootPmap = atom(x.c, "_XROOTPMAP_ID");
  const xcb_atom_t esetroot = atom(x.c, "ESETROOT_PMAP_ID");
  // With only_if_exists at 0, NONE means the server did not answer.
  if (rootPmap == XCB_ATOM_NONE || esetroot == XCB_ATOM_NONE) return false;

  // A pixmap left by an earlier setter is freed by killing the client that
  // kept it, but only when both properties still name it: otherwise it
  // belongs to someone who did not hand it over.
  auto oldRoot = pixmapProperty(x.c, root, rootPmap);
  auto oldEsetroot = pixmapProperty(x.c, root, esetroot);
  // By the _XROOTPMAP_ID convention, an earlier setter kept its pixmap with RetainPermanent.
  // Killing by that pixmap's id frees the resources of its departed client.
  if (oldRoot && oldEsetroot && *oldRoot == *oldEsetroot) xcb_kill_client(x.c, *oldEsetroot);

  xcb_pixmap_t pixmap = xcb_generate_id(x.c);
  // The pixmap has the root's depth and size, matching the image built from the composed picture.
  xcb_create_pixmap(x.c, screen->root_depth, pixmap, root, screen->width_in_pixels, screen->height_in_pixels);
  xcb_gcontext_t gc = xcb_generate_id(x.c);
  xcb_create_gc(x.c, gc, pixmap, 0, nullptr);
  // Sent in bands of rows that fit one request.
  const std::size_t maxRequest = static_cast<std::size_t>(xcb_get_maximum_request_length(x.c)) * 4;
  // 64 bytes are left for the request header, and at least one row is sent per band. A limit of
  // 1048572 bytes with 7680-byte rows (1920 at 32 bpp) gives 136 rows.
  const std::size_t rowsPerBand = std::max<std::size_t>(1, (maxRequest - 64) / lineBytes);
  for (std::size_t y = 0; y < static_cast<std::size_t>(desk.height); y += rowsPerBand) {
    // The last band takes whatever rows remain. With 1080 rows, 136 per band, that leaves 7 full
    // bands and a final 128.
    std::size_t rows = std::min(rowsPerBand, desk.height - y);
    xcb_put_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(desk.width),
                  static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, screen->root_depth,
                  static_cast<std::uint32_t>(rows * lineBytes), bytes.data() + y * lineBytes);
  }
  // Only the GC is freed; the pixmap must stay alive as the root background.
  xcb_free_gc(x.c, gc);

  // Both properties name the new pixmap, so the next setter can recognise and free it by the same
  // rule applied above.
  xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, root, rootPmap, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
  xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, root, esetroot, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
  xcb_change_window_attributes(x.c, root, XCB_CW_BACK_PIXMAP, &pixmap);
  // A width and height of 0 clear the whole root, so it repaints with the new background.
  xcb_clear_area(x.c, 0, root, 0, 0, 0, 0);
  // The pixmap must outlive this connection.
  xcb_set_close_down_mode(x.c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);

  // A round trip makes sure the server has handled everything; any error
  // it sent back arrives before the reply.
  Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
  // A missing reply or a broken connection counts as failure.
  bool failed = !sync || !x.ok();
  while (xcb_generic_event_t* ev = xcb_poll_for_event(x.c)) {
    // A response type of 0 marks an X error from one of the requests above, which fails the whole
    // call. Every polled event is freed.
    if (ev->response_type == 0) failed = true;
    std::free(ev);
  }
  return !failed;
}

}  // namespace lumadex::platform
