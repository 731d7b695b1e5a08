// SPDX-License-Identifier: GPL-3.0-or-later
//
// A stand-in for the drawing process in the lock tests. It puts a child
// window into the guard's window and fills it with one colour, asks for the
// password on any key, and quits when told to or when the guard goes.
//
// Environment:
//   FAKE_DRAWER_LOG       file to append "<monotonic ms> <event>" lines to
//   FAKE_DRAWER_COLOUR    RRGGBB of its window (default 00ff00)
//   FAKE_DRAWER_CRASH_MS  abort() this many ms after start
//   FAKE_DRAWER_DEAF      when set, never asks for the password (a hung drawer)
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/guard/guard_client.h"

namespace {

using lumadex::platform::guard::GuardClient;
using lumadex::platform::guard::Message;
using lumadex::platform::guard::MessageType;
using lumadex::platform::guard::PasswordOutcome;

long long monotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

FILE* g_log = nullptr;

void logLine(const std::string& what) {
  if (!g_log) return;
  std::fprintf(g_log, "%lld %s\n", monotonicMs(), what.c_str());
  std::fflush(g_log);
}

const char* outcomeName(std::uint32_t o) {
  switch (static_cast<PasswordOutcome>(o)) {
    case PasswordOutcome::Accepted: return "accepted";
    case PasswordOutcome::Refused: return "refused";
    case PasswordOutcome::Cancelled: return "cancelled";
  }
  return "?";
}

}  // namespace

int main() {
  if (const char* path = std::getenv("FAKE_DRAWER_LOG")) g_log = std::fopen(path, "a");
  std::unique_ptr<GuardClient> guard = GuardClient::fromEnvironment();
  if (!guard) {
    std::fprintf(stderr, "fake_drawer: not started by a guard\n");
    return 2;
  }
  long long crashAt = -1;
  if (const char* v = std::getenv("FAKE_DRAWER_CRASH_MS")) crashAt = monotonicMs() + std::atoll(v);
  const bool deaf = std::getenv("FAKE_DRAWER_DEAF") != nullptr;
  std::uint32_t colour = 0x00ff00;
  if (const char* v = std::getenv("FAKE_DRAWER_COLOUR")) colour = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 16));

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 2;
  xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, guard->window()), nullptr);
  if (!geo) return 2;
  xcb_window_t w = xcb_generate_id(c);
  std::uint32_t values[] = {colour};
  // A TrueColor screen (Xvfb's default) takes 0xRRGGBB as the pixel.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, guard->window(), 0, 0, geo->width, geo->height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
  std::free(geo);
  xcb_map_window(c, w);
  xcb_flush(c);
  logLine("started " + std::to_string(getpid()) + " " + std::to_string(w));

  bool asking = false;
  for (;;) {
    int timeout = 200;
    if (crashAt >= 0) {
      long long left = crashAt - monotonicMs();
      if (left <= 0) {
        logLine("crash");
        std::abort();
      }
      timeout = static_cast<int>(left < timeout ? left : timeout);
    }
    pollfd p[2] = {{guard->fd(), POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    ::poll(p, 2, timeout);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
    if (xcb_connection_has_error(c)) return 3;
    for (const Message& m : guard->poll()) {
      switch (m.type) {
        case MessageType::KeyPress:
          logLine("key " + std::to_string(m.detail));
          if (!asking && !deaf) {
            asking = guard->requestPassword();
            logLine("request");
          }
          break;
        case MessageType::ButtonPress:
          logLine("button " + std::to_string(m.detail));
          break;
        case MessageType::Motion:
          logLine("motion " + std::to_string(m.x) + " " + std::to_string(m.y));
          break;
        case MessageType::PasswordProgress:
          logLine("progress " + std::to_string(m.detail));
          break;
        case MessageType::PasswordResult:
          logLine(std::string("result ") + outcomeName(m.detail));
          asking = false;
          break;
        case MessageType::Quit:
          logLine("quit");
          xcb_disconnect(c);
          return 0;
        case MessageType::RequestPassword:
        case MessageType::KeyTaken:
          break;
      }
    }
    if (!guard->connected()) {
      logLine("guard gone");
      xcb_disconnect(c);
      return 0;
    }
  }
}
