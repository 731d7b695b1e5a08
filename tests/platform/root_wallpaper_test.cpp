// SPDX-License-Identifier: GPL-3.0-or-later
// The wallpaper on a bare X root window. Runs on the display in DISPLAY
// (the test runner provides a virtual one); skipped without one.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/desktop_layout.h"
#include "platform/wallpaper.h"
#include "support/temp_dir.h"

namespace lumadex::platform {
namespace {

// xcb allocates each reply with malloc, so it must be released with free. Reply<T> ties that
// release to scope.
struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

// The test's own connection to the display named by DISPLAY. It is used only to inspect the root
// window and the pixmaps that the wallpaper code leaves behind.
class Display {
 public:
  // screenNumber_ is declared before c_, so its default 0 is set before xcb_connect writes the
  // screen number into it. Reordering the members would let the default overwrite the real value.
  // The loop then walks the roots list to that screen.
  Display() : c_(xcb_connect(nullptr, &screenNumber_)) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber_ && it.rem; ++i) xcb_screen_next(&it);
    screen_ = it.data;
  }
  ~Display() { xcb_disconnect(c_); }
  // Both the connection and the chosen screen must be usable before any query runs.
  bool ok() const { return !xcb_connection_has_error(c_) && screen_ != nullptr; }
  xcb_screen_t* screen() const { return screen_; }

  // The atom is interned with only_if_exists set, so a name the server has never seen gives
  // ATOM_NONE instead of being created. One 32-bit PIXMAP item is requested from the root window,
  // and any value length other than 4 bytes yields nullopt.
  std::optional<xcb_pixmap_t> rootPixmap(const char* name) {
    Reply<xcb_intern_atom_reply_t> a(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!a || a->atom == XCB_ATOM_NONE) return std::nullopt;
    Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, screen_->root, a->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!p || xcb_get_property_value_length(p.get()) != 4) return std::nullopt;
    return *static_cast<xcb_pixmap_t*>(xcb_get_property_value(p.get()));
  }

  // A GetGeometry request on an id that has been freed fails with an error, so the reply is null.
  // That null reply is what shows a pixmap is gone.
  bool exists(xcb_drawable_t d) {
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, d), nullptr));
    return g != nullptr;
  }

  // The drawable's pixels as 0x00RRGGBB, for a 24-bit true-colour screen.
  std::vector<std::uint32_t> pixels(xcb_drawable_t d, int w, int h) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; y += 64) {
      int rows = std::min(64, h - y);
      Reply<xcb_get_image_reply_t> img(xcb_get_image_reply(
          c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, d, 0, static_cast<std::int16_t>(y),
                            static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(rows), ~0u),
          nullptr));
      // Any failed or short band returns an empty vector. The caller's size comparison then fails
      // instead of reading past the data.
      if (!img || xcb_get_image_data_length(img.get()) != w * rows * 4) return {};
      const std::uint8_t* p = xcb_get_image_data(img.get());
      for (int i = 0; i < w * rows; ++i, p += 4)
        out.push_back(static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)));
    }
    return out;
  }

 private:
  int screenNumber_ = 0;
  xcb_connection_t* c_;
  xcb_screen_t* screen_ = nullptr;
};

// The picture is 3 wide and 2 high, stored row by row: red, green and blue on top, then white,
// black and 0x102030 below.
constexpr std::array<std::uint32_t, 6> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x102030};
// This background colour fills every pixel that the picture does not cover.
constexpr std::uint32_t kBack = 0x336699;

// One test, so that no two cases paint the same root window at once.
TEST(RootWindowWallpaper, PaintsPlacesTilesAndReplacesThePixmap) {
  // The skip comes before any connection is made, so a machine without X never tries to connect.
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (DISPLAY is unset)";
  Display x;
  ASSERT_TRUE(x.ok());
  // pixels() decodes only 4-byte pixels from a 24-bit screen, so other depths cannot be checked.
  if (x.screen()->root_depth != 24) GTEST_SKIP() << "the check reads 24-bit screens only";
  const int w = x.screen()->width_in_pixels, h = x.screen()->height_in_pixels;

  lumadex::testing::TempDir dir;
  MemoryRegistryStore user, machine;
  Registry reg{user, machine};
  const std::string bitmap = dir.file("ostrel32.bmp");
  const PixelView picture{kPixels.data(), 3, 2, 3};
  ::unsetenv("XDG_CURRENT_DESKTOP");

  struct Case {
    const char* name;
    bool tiled;
    int x, y;
  };
  // This holds the root pixmap id from the previous case, so the next case can confirm that the
  // old pixmap was freed when it was replaced.
  std::optional<xcb_pixmap_t> previous;
  for (const Case& c : {Case{"centred", false, 0, 0}, Case{"at origin", false, 10, 20},
                        Case{"tiled", true, 0, 0}, Case{"tiled from 1,1", true, 1, 1}}) {
    SCOPED_TRACE(c.name);
    // XDG_CURRENT_DESKTOP was unset above, so no desktop family is detected. ApplyWallpaper must
    // then fall back to painting the root window.
    ASSERT_TRUE(WriteWallpaperFile(reg, &picture, static_cast<Int16>(c.x), static_cast<Int16>(c.y),
                                   toFlag16(c.tiled), bitmap));
    ASSERT_EQ(ApplyWallpaper(reg, bitmap, c.tiled, c.x, c.y, {.background = kBack}), WallpaperRoute::RootWindow);
    EXPECT_EQ(ReadRegistryValue(reg, RegRoot::CurrentUser, kDesktopKey, "Wallpaper"), bitmap);

    auto pixmap = x.rootPixmap("_XROOTPMAP_ID");
    ASSERT_TRUE(pixmap.has_value());
    // Both root properties must name the same pixmap.
    EXPECT_EQ(x.rootPixmap("ESETROOT_PMAP_ID"), pixmap);
    // The pixmap outlives the connection that made it; the one before is gone.
    EXPECT_TRUE(x.exists(*pixmap));
    if (previous) {
      EXPECT_FALSE(x.exists(*previous));
    }
    previous = pixmap;

    // The whole pixmap is compared with the layout that ComposeDesktop computes for the same
    // arguments.
    OwnedPicture expected = ComposeDesktop(picture, w, h, c.tiled, c.x, c.y, kBack);
    std::vector<std::uint32_t> got = x.pixels(*pixmap, w, h);
    ASSERT_EQ(got.size(), expected.pixels.size());
    EXPECT_TRUE(got == expected.pixels);
    // Spot checks that do not lean on the layout code.
    if (!c.tiled && c.x != 0) {
      EXPECT_EQ(got[20 * w + 10], 0xFF0000u);
      EXPECT_EQ(got[21 * w + 12], 0x102030u);
      EXPECT_EQ(got[0], kBack);
    } else if (!c.tiled) {
      // A centred picture starts at ((w-3)/2, (h-2)/2). On a 640×480 screen that is 318,239.
      EXPECT_EQ(got[((h - 2) / 2) * w + (w - 3) / 2], 0xFF0000u);
    } else {
      // Tiles repeat every 3 by 2 pixels from the origin, taken modulo the tile size. With origin
      // 1,1, red appears at 1,1 and again at 4,3, one tile right and down, and 0x102030 appears at
      // 3,2.
      int ox = c.x % 3, oy = c.y % 2;
      EXPECT_EQ(got[oy * w + ox], 0xFF0000u);
      EXPECT_EQ(got[(oy + 2) * w + ox + 3], 0xFF0000u);
      EXPECT_EQ(got[(oy + 1) * w + ox + 2], 0x102030u);
    }
    // The root window shows it too.
    EXPECT_TRUE(x.pixels(x.screen()->root, w, h) == expected.pixels);
  }
}

}  // namespace
}  // namespace lumadex::platform
