// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace lumadex::platform {
namespace {

// Opens $DISPLAY for the span of one call and closes it in the destructor, so none of the
// functions below keeps a connection between calls; `screen` receives the default screen number
// that xcb_connect reports.
struct Connection {
  xcb_connection_t* c = nullptr;
  int screen = 0;
  Connection() {
    c = xcb_connect(nullptr, &screen);
    // xcb_connect returns a connection object even when it fails, and that object still has to be
    // disconnected; setting c to null afterwards lets callers test only c.
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      c = nullptr;
    }
  }
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
};

// Every xcb reply is a malloc'd block freed with free; holding it here frees it on every return
// path.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// With onlyIfExists the server answers NONE instead of creating the atom, so asking about names no
// client has used leaves nothing behind; a failed reply also gives NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Reads at most 1024 32-bit units (4096 bytes) from the start of the value; a missing property, a
// NONE atom or any format other than 8-bit text gives an empty string.
std::string property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
  if (prop == XCB_ATOM_NONE) return {};
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr), &std::free);
  if (!r || r->format != 8) return {};
  int len = xcb_get_property_value_length(r.get());
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())), static_cast<size_t>(len));
}

// The UTF-8 _NET_WM_NAME is tried only when both of its atoms exist, then WM_NAME of any type; the
// comparison is exact, byte for byte.
bool titled(xcb_connection_t* c, xcb_window_t w, const std::string& title, xcb_atom_t netName, xcb_atom_t utf8) {
  if (netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE && property(c, w, netName, utf8) == title) return true;
  return property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY) == title;
}

bool search(xcb_connection_t* c, xcb_window_t parent, const std::string& title, int depth, xcb_atom_t netName,
            xcb_atom_t utf8) {
  // A window that vanished since its parent was listed gives no reply and counts as a miss.
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr), &std::free);
  if (!tree) return false;
  xcb_window_t* kids = xcb_query_tree_children(tree.get());
  int n = xcb_query_tree_children_length(tree.get());
  for (int i = 0; i < n; ++i)
    if (titled(c, kids[i], title, netName, utf8)) return true;
  // Every child is checked before any is descended into; depth 3 from a root reaches children,
  // grandchildren and great-grandchildren.
  if (depth > 1)
    for (int i = 0; i < n; ++i)
      if (search(c, kids[i], title, depth - 1, netName, utf8)) return true;
  return false;
}

}  // namespace

bool X11WindowTitled(const std::string& title) {
  Connection conn;
  if (!conn.c) return false;
  xcb_atom_t netName = atom(conn.c, "_NET_WM_NAME", true);
  xcb_atom_t utf8 = atom(conn.c, "UTF8_STRING", true);
  // Every screen's root is searched, not only the default one.
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(conn.c)); it.rem; xcb_screen_next(&it))
    if (search(conn.c, it.data->root, title, 3, netName, utf8)) return true;
  return false;
}

bool X11SaverRunning() {
  Connection conn;
  if (!conn.c) return false;
  // An atom that was never interned cannot have an owner, so NONE already means no saver is
  // running.
  xcb_atom_t sel = atom(conn.c, SaverSelectionName(conn.screen).c_str(), true);
  if (sel == XCB_ATOM_NONE) return false;
  Reply<xcb_get_selection_owner_reply_t> r(
      xcb_get_selection_owner_reply(conn.c, xcb_get_selection_owner(conn.c, sel), nullptr), &std::free);
  return r && r->owner != XCB_WINDOW_NONE;
}

}  // namespace lumadex::platform

namespace lumadex::platform {

// A failed geometry request (no such window) and window id 0 both give 0 x 0.
WindowSize X11WindowSize(unsigned long window) {
  Connection conn;
  if (!conn.c || window == 0) return {};
  Reply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(conn.c, xcb_get_geometry(conn.c, static_cast<xcb_drawable_t>(window)), nullptr), &std::free);
  if (!g) return {};
  return {g->width, g->height};
}

// An existing X window is never 0 pixels wide, so a width above zero stands for existence.
bool X11WindowExists(unsigned long window) { return X11WindowSize(window).width > 0; }

bool X11WindowViewable(unsigned long window) {
  Connection conn;
  if (!conn.c || window == 0) return false;
  Reply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(conn.c, xcb_get_window_attributes(conn.c, static_cast<xcb_window_t>(window)),
                                      nullptr),
      &std::free);
  // VIEWABLE means the window and all of its ancestors are mapped, while UNVIEWABLE would mean it
  // is mapped but some ancestor is not.
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

unsigned long X11RootWindow() {
  Connection conn;
  if (!conn.c) return 0;
  auto it = xcb_setup_roots_iterator(xcb_get_setup(conn.c));
  // Steps along the roots list to the default screen's index; an index past the list gives 0.
  for (int i = 0; i < conn.screen && it.rem; ++i) xcb_screen_next(&it);
  return it.rem ? it.data->root : 0;
}

bool X11DisplayOpens() {
  Connection x;
  return x.c != nullptr;
}

}  // namespace lumadex::platform
