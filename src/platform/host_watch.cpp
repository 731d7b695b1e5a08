// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host_watch.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace lumadex::platform {
namespace {

constexpr std::uint8_t kBadWindow = 3;
constexpr std::uint8_t kBadDrawable = 9;

bool missing(const xcb_generic_error_t* e) {
  return e && (e->error_code == kBadWindow || e->error_code == kBadDrawable);
}

}  // namespace

HostWatch::HostWatch(std::vector<std::uint32_t> windows, QObject* parent) : QObject(parent) {
  c_ = xcb_connect(nullptr, nullptr);
  lookTimer_.setInterval(kLookMs);
  connect(&lookTimer_, &QTimer::timeout, this, &HostWatch::look);
  if (xcb_connection_has_error(c_)) {
    end();
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &HostWatch::readEvents);
  for (std::uint32_t w : windows) watch(w);
  lookTimer_.start();
}

HostWatch::~HostWatch() {
  notifier_.reset();
  if (c_) xcb_disconnect(c_);
}

void HostWatch::watch(std::uint32_t window) {
  if (ended_ || window == 0) return;
  windows_.push_back(window);
  select(window);
}

void HostWatch::select(std::uint32_t window) {
  // Each client chooses its own events on a window: asking for this one's
  // structure events takes nothing from its owner or from the toolkit.
  const std::uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_generic_error_t* e =
      xcb_request_check(c_, xcb_change_window_attributes_checked(c_, window, XCB_CW_EVENT_MASK, mask));
  const bool gone = e != nullptr;
  std::free(e);
  if (gone) end();
  readEvents();  // waiting for the answer may have queued events unread
}

void HostWatch::readEvents() {
  if (ended_) return;
  while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
    const std::uint8_t type = ev->response_type & 0x7F;
    bool ends = false;
    if (type == 0) {
      ends = missing(reinterpret_cast<xcb_generic_error_t*>(ev));
    } else if (type == XCB_DESTROY_NOTIFY) {
      const xcb_window_t w = reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window;
      ends = std::find(windows_.begin(), windows_.end(), w) != windows_.end();
    }
    std::free(ev);
    if (ends) {
      end();
      return;
    }
  }
  if (xcb_connection_has_error(c_)) end();
}

void HostWatch::look() {
  if (ended_) return;
  for (std::uint32_t w : windows_) {
    xcb_generic_error_t* e = nullptr;
    std::free(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), &e));
    const bool gone = missing(e) || xcb_connection_has_error(c_);
    std::free(e);
    if (gone) {
      end();
      return;
    }
  }
  readEvents();
}

void HostWatch::end() {
  if (ended_) return;
  ended_ = true;
  lookTimer_.stop();
  if (notifier_) notifier_->setEnabled(false);
  // From the event loop: the owner may be in the middle of its own set-up.
  QTimer::singleShot(0, this, &HostWatch::gone);
}

}  // namespace lumadex::platform
