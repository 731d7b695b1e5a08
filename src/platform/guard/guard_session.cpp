// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/guard_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/password.h"

namespace lumadex::platform::guard {

GuardSession::GuardSession(xcb_connection_t* c, LockWindow& lock, KeyText& keys, PasswordEntry& entry,
                           DrawerProcess& drawer, int signalFd)
    : c_(c), lock_(lock), keys_(keys), entry_(entry), drawer_(drawer), signalFd_(signalFd) {}

int GuardSession::run() {
  startDrawer(Clock::now());
  for (;;) {
    TimePoint now = Clock::now();
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      handleX(e, now);
      std::free(e);
      if (unlocked_) return finish();
    }
    if (xcb_connection_has_error(c_)) {
      std::fprintf(stderr, "lumadex32-guard: the connection to the X server broke\n");
      drawer_.signal(SIGTERM);
      return kExitDisplayLost;
    }
    if (now >= nextGrabCheck_) holdGrabs(now);
    if (restartAt_ && now >= *restartAt_) startDrawer(now);
    apply(entry_.tick(now));
    if (unlocked_) return finish();
    if (keysUnanswered_ >= kHungKeys && now - firstUnanswered_ >= kHungAfter && drawer_.running()) {
      std::fprintf(stderr, "lumadex32-guard: the drawing process does not answer; restarting it\n");
      drawer_.signal(SIGKILL);
      keysUnanswered_ = 0;
    }
    xcb_flush(c_);

    pollfd fds[3] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {signalFd_, POLLIN, 0}, {drawer_.fd(), 0, 0}};
    nfds_t n = 2;
    if (drawer_.fd() >= 0) {
      fds[2].events = static_cast<short>(POLLIN | (link_.pending() ? POLLOUT : 0));
      n = 3;
    }
    if (::poll(fds, n, pollTimeout(now)) < 0) {
      // Nothing here may end the session; try again shortly.
      if (errno != EINTR) ::poll(nullptr, 0, 10);
      continue;
    }
    now = Clock::now();
    if (fds[1].revents & POLLIN) handleSignals(now);
    if (n == 3 && fds[2].revents) {
      if (fds[2].revents & POLLOUT) link_.flush(drawer_.fd());
      if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) handleDrawer(now);
    }
    if (unlocked_) return finish();
  }
}

void GuardSession::holdGrabs(TimePoint now) {
  // The grabs are on the root window, which nobody can unmap; still, they
  // are taken again now and then, and until they are held again the guard
  // keeps trying: it never gives the screen back for want of them.
  const bool held = lock_.regrab();
  if (!held && grabsHeld_)
    std::fprintf(stderr, "lumadex32-guard: the keyboard or pointer grab was lost; taking it back\n");
  grabsHeld_ = held;
  nextGrabCheck_ = now + (held ? kGrabCheckEvery : kGrabRetryEvery);
}

int GuardSession::pollTimeout(TimePoint now) const {
  // Wake at least once a second, whatever is pending.
  TimePoint wake = std::min(now + std::chrono::seconds(1), nextGrabCheck_);
  if (restartAt_) wake = std::min(wake, *restartAt_);
  if (auto d = entry_.deadline()) wake = std::min(wake, *d);
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
  return static_cast<int>(std::max<long long>(ms, 0));
}

void GuardSession::handleX(xcb_generic_event_t* e, TimePoint now) {
  switch (e->response_type & 0x7F) {
    case XCB_KEY_PRESS:
      handleKey(reinterpret_cast<xcb_key_press_event_t*>(e), now);
      break;
    case XCB_BUTTON_PRESS: {
      forgetOpening();
      auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
      forward(buttonPress(b->detail, b->root_x, b->root_y, b->state));
      break;
    }
    case XCB_MOTION_NOTIFY: {
      // One message per event: the drawer counts events, not distance.
      auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(e);
      forward(motion(m->root_x, m->root_y, m->state));
      break;
    }
    case XCB_VISIBILITY_NOTIFY: {
      auto* v = reinterpret_cast<xcb_visibility_notify_event_t*>(e);
      if (v->window == lock_.window() && v->state != XCB_VISIBILITY_UNOBSCURED) lock_.raise();
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      // Another client took the cover away; put it back at once.
      auto* u = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
      if (u->window == lock_.window() && !unlocked_) {
        lock_.remap();
        holdGrabs(now);
      }
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      // Another client destroyed the cover (and the drawer's window inside
      // it): a new cover goes up at once, and the drawer is started again
      // inside it.
      auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
      if (d->window == lock_.window() && !unlocked_) {
        std::fprintf(stderr, "lumadex32-guard: another program destroyed the lock's window; covering the screen again\n");
        lock_.recreate();
        drawer_.setWindow(lock_.window());
        holdGrabs(now);
        if (drawer_.running()) drawer_.signal(SIGKILL);
      }
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      auto* cfg = reinterpret_cast<xcb_configure_notify_event_t*>(e);
      if (cfg->window == lock_.root()) lock_.fit(cfg->width, cfg->height);
      break;
    }
    case XCB_MAPPING_NOTIFY:
      keys_.reload(c_);
      break;
    case XCB_SELECTION_REQUEST: {
      // The selection only marks a running saver; it converts to nothing.
      auto* req = reinterpret_cast<xcb_selection_request_event_t*>(e);
      xcb_selection_notify_event_t reply{};
      reply.response_type = XCB_SELECTION_NOTIFY;
      reply.time = req->time;
      reply.requestor = req->requestor;
      reply.selection = req->selection;
      reply.target = req->target;
      reply.property = XCB_ATOM_NONE;
      xcb_send_event(c_, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
      break;
    }
    default:
      break;
  }
}

void GuardSession::handleKey(const xcb_key_press_event_t* e, TimePoint now) {
  if (entry_.consumesKeys()) {
    EntryKey k = keys_.classify(e->detail, e->state);
    EntryReply r = entry_.key(k, now);
    WipeSecret(k.text);
    apply(r);
    return;
  }
  EntryKey k = keys_.classify(e->detail, e->state);
  if (!drawer_.running()) {
    // No drawer to ask for the password (it is being restarted, or cannot
    // start at all): the guard takes it itself, typed blind, so a broken
    // drawer can never make the session impossible to end.
    apply(entry_.request(now, k.kind == EntryKey::Kind::Text ? k.text : std::string()));
    WipeSecret(k.text);
    return;
  }
  // The key that makes the drawer ask for the password is its first
  // character: kept until the drawer asks, or the next input replaces it.
  WipeSecret(opening_);
  opening_.clear();
  if (k.kind == EntryKey::Kind::Text) {
    opening_ = k.text;
    openingAt_ = now;
  }
  WipeSecret(k.text);
  if (keysUnanswered_++ == 0) firstUnanswered_ = now;
  forward(keyPress(e->detail, keys_.keysym(e->detail, e->state), e->state));
}

void GuardSession::forgetOpening() {
  WipeSecret(opening_);
  opening_.clear();
}

void GuardSession::handleDrawer(TimePoint now) {
  // A bounded batch, so that a drawer that floods the socket cannot starve
  // the X events.
  for (int batch = 0; batch < 64; ++batch) {
    std::uint8_t buf[kMessageSize * 2];
    ssize_t n = recv(drawer_.fd(), buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      // The drawer closed its end. It can no longer ask for the password, so
      // it is of no use: end it, and the usual restart follows.
      drawer_.closeSocket();
      link_.reset();
      drawer_.signal(SIGKILL);
      return;
    }
    Decoded d = decode(std::span<const std::uint8_t>(buf, static_cast<size_t>(n)));
    if (d.ok() && d.message.type == MessageType::KeyTaken) {
      // The drawer used the key itself: it answers, and the key opens nothing.
      keysUnanswered_ = 0;
      forgetOpening();
    }
    if (d.ok() && d.message.type == MessageType::RequestPassword) {
      keysUnanswered_ = 0;
      // The drawer asks at once on a key; an older key is not the opening one.
      apply(entry_.request(now, now - openingAt_ <= kOpeningKeyAge ? opening_ : std::string()));
      forgetOpening();
    }
    if (unlocked_) return;
  }
}

void GuardSession::handleSignals(TimePoint now) {
  signalfd_siginfo info;
  while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    if (info.ssi_signo != SIGCHLD)
      std::fprintf(stderr, "lumadex32-guard: signal %u ignored; only the password ends the session\n",
                   info.ssi_signo);
  }
  // Signals of one kind merge, so reap every child that has ended.
  for (;;) {
    int status = 0;
    pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid <= 0) break;
    if (drawer_.reaped(pid, now)) drawerGone(now);
  }
}

void GuardSession::drawerGone(TimePoint now) {
  forgetOpening();
  link_.reset();
  keysUnanswered_ = 0;
  // The screen stays covered and the grabs stay held; only the pictures
  // stop until the drawer is back.
  std::chrono::milliseconds delay = drawer_.nextDelay();
  restartAt_ = now + delay;
  if (!unlocked_)
    std::fprintf(stderr, "lumadex32-guard: the drawing process ended; starting it again in %lld ms\n",
                 static_cast<long long>(delay.count()));
}

void GuardSession::startDrawer(TimePoint now) {
  restartAt_.reset();
  link_.reset();
  lock_.raise();
  if (!drawer_.start(now)) {
    std::fprintf(stderr, "lumadex32-guard: could not start the drawing process; trying again\n");
    restartAt_ = now + drawer_.nextDelay();
    return;
  }
  // A password half typed when the last drawer died stays; the new one is
  // told how far it got.
  apply(entry_.rejoin());
}

void GuardSession::apply(const EntryReply& r) {
  for (const Message& m : r.toDrawer) link_.send(drawer_.fd(), m);
  if (r.unlock) unlocked_ = true;
}

void GuardSession::forward(const Message& m) { link_.send(drawer_.fd(), m); }

int GuardSession::finish() {
  // Give the desktop back first; the drawer may still tidy up.
  lock_.release();
  auto until = Clock::now() + kQuitWait;
  while (drawer_.running() && Clock::now() < until) {
    if (link_.pending()) link_.flush(drawer_.fd());
    pollfd p{signalFd_, POLLIN, 0};
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, 50)));
    handleSignals(Clock::now());
  }
  if (drawer_.running()) drawer_.signal(SIGTERM);
  return kExitUnlocked;
}

}  // namespace lumadex::platform::guard
