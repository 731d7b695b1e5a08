// SPDX-License-Identifier: GPL-3.0-or-later
//
// The guard against a real X server (the suite runs under xvfb-run): it
// holds the grabs, survives its drawer, refuses to start when it cannot
// lock, and lets go only for the right password. Each scenario runs
// kRounds times, since a lock that holds most of the time does not hold.
// A probe connection plays the other programs of the desktop; keys are
// typed through XTest. The suite starts an X server of its own when it can,
// so that windows of tests running beside it cannot get in between.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_store.h"
#include "platform/guard/guard_session.h"
#include "platform/password.h"
#include "platform/x11_windows.h"
#include "support/temp_dir.h"

extern char** environ;

namespace lumadex::platform::guard {
namespace {

constexpr int kRounds = 20;
constexpr const char* kPassword = "sesame";
constexpr std::uint32_t kBackground = 0x102030;
constexpr std::uint32_t kDrawerColour = 0x00FF00;

long long nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls `done` every few ms for up to `ms`; true when it came true.
bool waitUntil(int ms, const std::function<bool()>& done) {
  long long until = nowMs() + ms;
  for (;;) {
    if (done()) return true;
    if (nowMs() >= until) return false;
    sleepMs(5);
  }
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The other programs on the desktop.
class Probe {
 public:
  Probe() {
    // The server resets when its last client leaves (between tests) and
    // refuses connections for a moment meanwhile.
    waitUntil(3000, [&] {
      if (c_) xcb_disconnect(c_);
      c_ = xcb_connect(nullptr, &screenNumber_);
      return !xcb_connection_has_error(c_);
    });
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber_; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
    std::string name = SaverSelectionName(screenNumber_);
    Reply<xcb_intern_atom_reply_t> a(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
                              nullptr),
        &std::free);
    selection_ = a ? a->atom : xcb_atom_t{XCB_ATOM_NONE};
    loadKeyboardMap();
  }
  ~Probe() { xcb_disconnect(c_); }
  bool ok() const { return !xcb_connection_has_error(c_) && selection_ != XCB_ATOM_NONE; }

  // Tries to grab the keyboard; lets go again at once when it got it.
  std::uint8_t grabKeyboard(bool keep = false) {
    Reply<xcb_grab_keyboard_reply_t> r(
        xcb_grab_keyboard_reply(
            c_, xcb_grab_keyboard(c_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr),
        &std::free);
    if (r && r->status == XCB_GRAB_STATUS_SUCCESS && !keep) ungrab();
    return r ? r->status : 0xFF;
  }
  std::uint8_t grabPointer(bool keep = false) {
    Reply<xcb_grab_pointer_reply_t> r(
        xcb_grab_pointer_reply(c_,
                               xcb_grab_pointer(c_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                                                XCB_CURRENT_TIME),
                               nullptr),
        &std::free);
    if (r && r->status == XCB_GRAB_STATUS_SUCCESS && !keep) ungrab();
    return r ? r->status : 0xFF;
  }
  void ungrab() {
    xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    sync();
  }

  xcb_window_t selectionOwner() {
    Reply<xcb_get_selection_owner_reply_t> r(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr), &std::free);
    return r ? r->owner : xcb_window_t{XCB_WINDOW_NONE};
  }

  std::vector<xcb_window_t> children(xcb_window_t w) {
    Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr), &std::free);
    if (!t) return {};
    xcb_window_t* k = xcb_query_tree_children(t.get());
    return std::vector<xcb_window_t>(k, k + xcb_query_tree_children_length(t.get()));
  }
  bool viewable(xcb_window_t w) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr), &std::free);
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  }
  // The drawer's window inside the guard's, or none.
  xcb_window_t drawerWindow(xcb_window_t guard) {
    for (xcb_window_t w : children(guard))
      if (viewable(w)) return w;
    return XCB_WINDOW_NONE;
  }
  // The window stacked above every other one on the root.
  xcb_window_t topmost() {
    std::vector<xcb_window_t> k = children(root_);
    for (auto it = k.rbegin(); it != k.rend(); ++it)
      if (viewable(*it)) return *it;
    return XCB_WINDOW_NONE;
  }
  // What the screen shows at one point, as 0xRRGGBB.
  std::uint32_t pixel(std::int16_t x, std::int16_t y) {
    Reply<xcb_get_image_reply_t> r(
        xcb_get_image_reply(c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, x, y, 1, 1, ~0u), nullptr),
        &std::free);
    if (!r || xcb_get_image_data_length(r.get()) < 4) return 0xFFFFFFFF;
    const std::uint8_t* d = xcb_get_image_data(r.get());
    return static_cast<std::uint32_t>(d[0] | (d[1] << 8) | (d[2] << 16));
  }

  // What any X client may do to another's window.
  void unmap(xcb_window_t w) {
    xcb_unmap_window(c_, w);
    sync();
  }
  void destroy(xcb_window_t w) {
    xcb_destroy_window(c_, w);
    sync();
  }
  // A window of the probe's own that asks for keys and is given the input
  // focus, as the window behind a lock would be.
  xcb_window_t focusedWindow() {
    xcb_window_t w = xcb_generate_id(c_);
    std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_map_window(c_, w);
    sync();
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    sync();
    return w;
  }
  // The key presses that reached the probe's windows since the last call.
  int keysReceived() {
    int n = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      n += (e->response_type & 0x7F) == XCB_KEY_PRESS;
      std::free(e);
    }
    return n;
  }

  // Presses and releases the key of `keysym` (unshifted) through XTest.
  void type(std::uint32_t keysym) {
    std::uint8_t code = keycodeOf(keysym);
    ASSERT_NE(code, 0) << "no key for keysym " << keysym;
    xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    sync();
  }
  void type(const std::string& text) {
    for (char ch : text) type(static_cast<std::uint32_t>(static_cast<unsigned char>(ch)));
  }

 private:
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  void loadKeyboardMap() {
    const xcb_setup_t* s = xcb_get_setup(c_);
    minKeycode_ = s->min_keycode;
    Reply<xcb_get_keyboard_mapping_reply_t> r(
        xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, s->min_keycode, static_cast<std::uint8_t>(s->max_keycode - s->min_keycode + 1)),
            nullptr),
        &std::free);
    if (!r) return;
    perCode_ = r->keysyms_per_keycode;
    xcb_keysym_t* k = xcb_get_keyboard_mapping_keysyms(r.get());
    keysyms_.assign(k, k + xcb_get_keyboard_mapping_keysyms_length(r.get()));
  }
  std::uint8_t keycodeOf(std::uint32_t keysym) const {
    for (std::size_t i = 0; perCode_ && i < keysyms_.size(); i += perCode_)
      if (keysyms_[i] == keysym) return static_cast<std::uint8_t>(minKeycode_ + i / perCode_);
    return 0;
  }

  xcb_connection_t* c_ = nullptr;
  int screenNumber_ = 0;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  std::uint8_t minKeycode_ = 0;
  std::size_t perCode_ = 0;
  std::vector<xcb_keysym_t> keysyms_;
};

constexpr std::uint32_t kReturn = 0xFF0D;
constexpr std::uint32_t kControl = 0xFFE3;

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// One run of the guard with the fake drawer.
class GuardRun {
 public:
  // `closedOutput`: started as screen lockers start their command, with
  // standard output and error closed.
  explicit GuardRun(const testing::TempDir& dir, std::vector<std::string> env = {},
                    std::string drawer = LUMADEX_FAKE_DRAWER_EXE, bool closedOutput = false)
      : log_(dir.file("drawer-" + std::to_string(++runs_) + ".log")),
        err_(dir.file("guard-" + std::to_string(runs_) + ".err")) {
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("FAKE_DRAWER_LOG=" + log_);
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06X", kDrawerColour);
    env.push_back(std::string("FAKE_DRAWER_COLOUR=") + colour);
    std::snprintf(colour, sizeof colour, "%06X", kBackground);
    std::vector<std::string> args = {LUMADEX_GUARD_EXE, std::string("--background=") + colour, "--", drawer};
    std::vector<char*> argp, envp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (closedOutput) {
      posix_spawn_file_actions_addclose(&fa, 1);
      posix_spawn_file_actions_addclose(&fa, 2);
    } else {
      posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    started_ = nowMs();
    if (posix_spawn(&pid_, argp[0], &fa, nullptr, argp.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~GuardRun() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool running() {
    if (pid_ <= 0 || exited_) return false;
    pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) exited_ = true;
    return !exited_;
  }
  // The exit status once it ended within `ms`; -1 when it is still running.
  int exitStatus(int ms) {
    waitUntil(ms, [&] { return !running(); });
    if (!exited_) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }
  long long started() const { return started_; }
  pid_t pid() const { return pid_; }
  std::string stderrText() const { return testing::ReadText(err_); }

  // The drawer's log as "<ms> <event>" lines.
  std::vector<std::pair<long long, std::string>> log() const {
    std::vector<std::pair<long long, std::string>> out;
    std::istringstream in(testing::ReadText(log_));
    long long ms;
    std::string rest;
    while (in >> ms && std::getline(in, rest)) out.emplace_back(ms, rest.substr(rest.find_first_not_of(' ')));
    return out;
  }
  // When the n-th (from 1) line starting with `prefix` was written; -1 when it was not.
  long long logged(const std::string& prefix, int nth = 1) const {
    for (const auto& [ms, line] : log())
      if (line.rfind(prefix, 0) == 0 && --nth == 0) return ms;
    return -1;
  }
  long long waitLogged(const std::string& prefix, int ms, int nth = 1) const {
    long long at = -1;
    waitUntil(ms, [&] { return (at = logged(prefix, nth)) >= 0; });
    return at;
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& [ms, line] : log()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  // The pid of the drawer named in the n-th "started" line.
  pid_t drawerPid(int nth = 1) const {
    for (const auto& [ms, line] : log())
      if (line.rfind("started ", 0) == 0 && --nth == 0) return static_cast<pid_t>(std::atol(line.c_str() + 8));
    return -1;
  }

 private:
  std::string log_, err_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
  long long started_ = 0;
  static inline int runs_ = 0;
};

// An Xvfb of the suite's own; gives its display name, or "" when none
// could be started.
class PrivateServer {
 public:
  std::string start() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string number;
    if (rc == 0) {
      // The server writes its display number once it takes connections.
      pollfd p{fds[0], POLLIN, 0};
      char ch;
      while (::poll(&p, 1, 10000) == 1 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    } else {
      pid_ = -1;
    }
    close(fds[0]);
    if (number.empty()) stop();
    return number.empty() ? std::string() : ":" + number;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

class GuardLockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string display = server_.start();
    if (display.empty() && !std::getenv("DISPLAY")) return;
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    std::printf("lock tests on %s display %s\n", display.empty() ? "the shared" : "a private", std::getenv("DISPLAY"));
    dir_ = new testing::TempDir;
    std::string store = dir_->file("user.reg");
    setenv("LUMADEX32_USER_STORE", store.c_str(), 1);
    // Hashed once for the whole binary: argon2id is slow on purpose.
    FileRegistryStore user(store, "HKEY_CURRENT_USER");
    MemoryRegistryStore machine;
    Registry reg{user, machine};
    ScreenSaverPassword pw(reg);
    setOk_ = pw.change("", kPassword, kPassword) == ChangeResult::Changed && pw.setProtection(true);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
    server_.stop();
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "Xvfb could not be started and there is no X display";
    ASSERT_TRUE(setOk_) << "could not set the test password";
    ASSERT_TRUE(probe.ok());
  }

  // Waits until the guard's window holds the screen with a drawer inside.
  // Gives the guard's window.
  xcb_window_t waitLocked(GuardRun& run) {
    xcb_window_t guard = XCB_WINDOW_NONE;
    bool up = waitUntil(5000, [&] {
      guard = probe.selectionOwner();
      return guard != XCB_WINDOW_NONE && probe.drawerWindow(guard) != XCB_WINDOW_NONE &&
             run.logged("started") >= 0;
    });
    EXPECT_TRUE(up) << run.stderrText();
    return up ? guard : xcb_window_t{XCB_WINDOW_NONE};
  }
  // Presses a key without text (Control) for the drawer, which then asks
  // for the password; the entry opens empty.
  bool openPasswordEntry(GuardRun& run, int nth = 1) {
    probe.type(kControl);
    return run.waitLogged("progress 0", 3000, nth) >= 0;
  }

  static inline PrivateServer server_;
  static testing::TempDir* dir_;
  static bool setOk_;
  Probe probe;
};

testing::TempDir* GuardLockTest::dir_ = nullptr;
bool GuardLockTest::setOk_ = false;

TEST_F(GuardLockTest, HoldsKeyboardAndPointerAgainstOtherProgramsAndSignals) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    GuardRun run(*dir_);
    xcb_window_t guard = waitLocked(run);
    ASSERT_NE(guard, XCB_WINDOW_NONE);
    EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    EXPECT_EQ(probe.grabPointer(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    EXPECT_EQ(probe.topmost(), guard);
    EXPECT_EQ(probe.pixel(5, 5), kDrawerColour);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) kill(run.pid(), sig);
    sleepMs(30);
    EXPECT_TRUE(run.running()) << "a signal ended the session";
    EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
  }
}

// Any X client may unmap or destroy another client's window. Neither frees
// the keyboard or pointer: keys typed then reach no window behind the lock,
// the cover is back on top at once (a new one when destroyed, with a new
// drawer inside), and the right password still ends the session.
TEST_F(GuardLockTest, UnmappingOrDestroyingTheCoverFreesNothing) {
  for (bool destroy : {false, true}) {
    for (int round = 0; round < kRounds / 4; ++round) {
      SCOPED_TRACE(std::string(destroy ? "destroy" : "unmap") + ", round " + std::to_string(round));
      GuardRun run(*dir_);
      xcb_window_t guard = waitLocked(run);
      ASSERT_NE(guard, XCB_WINDOW_NONE);
      xcb_window_t behind = probe.focusedWindow();
      probe.keysReceived();
      destroy ? probe.destroy(guard) : probe.unmap(guard);
      probe.type(kControl);
      EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
      EXPECT_EQ(probe.grabPointer(), XCB_GRAB_STATUS_ALREADY_GRABBED);
      xcb_window_t cover = XCB_WINDOW_NONE;
      EXPECT_TRUE(waitUntil(1000, [&] {
        cover = probe.selectionOwner();
        return cover != XCB_WINDOW_NONE && probe.viewable(cover) && probe.topmost() == cover;
      })) << run.stderrText();
      if (destroy) {
        EXPECT_NE(cover, guard);
        EXPECT_GE(run.waitLogged("started", 3000, 2), 0) << "no new drawer in the new cover";
        EXPECT_TRUE(waitUntil(3000, [&] { return probe.drawerWindow(cover) != XCB_WINDOW_NONE; }));
      } else {
        EXPECT_EQ(cover, guard);
      }
      probe.type(kControl);
      sleepMs(50);
      EXPECT_EQ(probe.keysReceived(), 0) << "a key reached the window behind the lock";
      EXPECT_TRUE(run.running());
      probe.destroy(behind);
      // Whether or not a Control key opened the entry already, the password
      // typed now opens it (its first key being its first character).
      probe.type(kPassword);
      probe.type(kReturn);
      EXPECT_EQ(run.exitStatus(3000), 0) << run.stderrText();
    }
  }
}

TEST_F(GuardLockTest, KillingTheDrawerKeepsTheScreenCoveredAndDrawingResumes) {
  long long slowest = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    GuardRun run(*dir_);
    xcb_window_t guard = waitLocked(run);
    ASSERT_NE(guard, XCB_WINDOW_NONE);
    ASSERT_EQ(kill(run.drawerPid(), SIGKILL), 0);
    long long killed = nowMs();
    // Until the drawer is back, the guard's own window covers everything.
    // (The server may give the new drawer's window the old one's id.)
    bool gone = waitUntil(1000, [&] {
      return probe.drawerWindow(guard) == XCB_WINDOW_NONE || run.logged("started", 2) >= 0;
    });
    ASSERT_TRUE(gone) << "the killed drawer's window stayed";
    EXPECT_TRUE(run.running());
    EXPECT_TRUE(probe.viewable(guard));
    EXPECT_EQ(probe.topmost(), guard);
    EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    EXPECT_EQ(probe.grabPointer(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    if (probe.drawerWindow(guard) == XCB_WINDOW_NONE) {
      EXPECT_EQ(probe.pixel(5, 5), kBackground);
    }
    bool back = waitUntil(1000, [&] {
      return run.logged("started", 2) >= 0 && probe.drawerWindow(guard) != XCB_WINDOW_NONE;
    });
    long long took = nowMs() - killed;
    slowest = std::max(slowest, took);
    ASSERT_TRUE(back) << "no new drawer within a second";
    EXPECT_NE(run.drawerPid(2), run.drawerPid(1));
    EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    // The new drawer takes the password as the first would have.
    ASSERT_TRUE(waitUntil(1000, [&] { return probe.pixel(5, 5) == kDrawerColour; }));
    ASSERT_TRUE(openPasswordEntry(run));
  }
  std::printf("drawer back after at most %lld ms\n", slowest);
}

TEST_F(GuardLockTest, DoesNotStartWhenAnotherProgramHoldsAGrab) {
  long long slowest = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    bool keyboard = round % 2 == 0;
    ASSERT_EQ(keyboard ? probe.grabKeyboard(true) : probe.grabPointer(true), XCB_GRAB_STATUS_SUCCESS);
    GuardRun run(*dir_);
    int status = run.exitStatus(1500);
    long long took = nowMs() - run.started();
    slowest = std::max(slowest, took);
    probe.ungrab();
    EXPECT_NE(status, -1) << "still running after 1.5 s";
    EXPECT_NE(status, 0);
    EXPECT_LE(took, 1500);
    std::string err = run.stderrText();
    EXPECT_NE(err.find("cannot lock the screen"), std::string::npos) << err;
    EXPECT_NE(err.find(keyboard ? "keyboard" : "pointer"), std::string::npos) << err;
    EXPECT_EQ(run.logged("started"), -1) << "a drawer ran without a lock";
  }
  std::printf("refused to start after at most %lld ms\n", slowest);
}

TEST_F(GuardLockTest, TheRightPasswordEndsTheSessionAndFreesTheGrabs) {
  long long slowest = 0;
  std::vector<long long> times;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    GuardRun run(*dir_);
    ASSERT_NE(waitLocked(run), XCB_WINDOW_NONE);
    ASSERT_TRUE(openPasswordEntry(run));
    probe.type(kPassword);
    ASSERT_GE(run.waitLogged("progress 6", 2000), 0);
    EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    probe.type(kReturn);
    long long entered = nowMs();
    bool freed = waitUntil(2000, [&] { return probe.grabKeyboard() == XCB_GRAB_STATUS_SUCCESS; });
    long long took = nowMs() - entered;
    slowest = std::max(slowest, took);
    ASSERT_TRUE(freed);
    times.push_back(took);
    // The grabs go as soon as the password has been checked; the check
    // itself (argon2id) takes most of the time and slows down when the
    // machine is busy, so the half-second is asked of the typical run.
    long long accepted = run.waitLogged("result accepted", 1000);
    ASSERT_GE(accepted, 0);
    EXPECT_LE(entered + took - accepted, 100) << "the grabs outlived the check";
    EXPECT_LE(took, 1500);
    EXPECT_EQ(probe.grabPointer(), XCB_GRAB_STATUS_SUCCESS);
    EXPECT_EQ(run.exitStatus(2000), 0);
    EXPECT_GE(run.logged("result accepted"), 0);
    EXPECT_GE(run.logged("quit"), 0);
    // The password keys went to the guard, never to the drawer.
    EXPECT_EQ(run.count("key "), 1);
  }
  std::sort(times.begin(), times.end());
  long long median = times[times.size() / 2];
  EXPECT_LE(median, 500);
  std::printf("grabs freed after Return: median %lld ms, at most %lld ms\n", median, slowest);
}

TEST_F(GuardLockTest, AWrongPasswordStaysLockedAndIsAnsweredAfterTheDelay) {
  const long long delay = WrongAnswerDelay(1).count();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    GuardRun run(*dir_);
    ASSERT_NE(waitLocked(run), XCB_WINDOW_NONE);
    ASSERT_TRUE(openPasswordEntry(run));
    probe.type("wrong");
    ASSERT_GE(run.waitLogged("progress 5", 2000), 0);
    probe.type(kReturn);
    long long entered = nowMs();
    // The right password typed during the delay is dropped.
    sleepMs(100);
    probe.type(kPassword);
    probe.type(kReturn);
    long long refused = run.waitLogged("result refused", static_cast<int>(delay) + 2000);
    ASSERT_GE(refused, 0);
    EXPECT_GE(refused - entered, delay - 5);
    EXPECT_EQ(run.logged("result accepted"), -1);
    EXPECT_TRUE(run.running());
    EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    // The entry stays open for the next try, which works.
    EXPECT_EQ(run.logged("progress 0", 2), -1) << "the entry was opened again";
    probe.type(kPassword);
    probe.type(kReturn);
    EXPECT_EQ(run.exitStatus(3000), 0);
  }
}

TEST_F(GuardLockTest, WithoutADrawerTheGuardStillTakesThePassword) {
  for (int round = 0; round < kRounds / 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    GuardRun run(*dir_, {}, "/nonexistent/lumadex-drawer");
    ASSERT_TRUE(waitUntil(3000, [&] { return probe.selectionOwner() != XCB_WINDOW_NONE; }));
    EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    EXPECT_EQ(probe.pixel(5, 5), kBackground);
    probe.type(kControl);  // opens the entry, as a drawer would
    probe.type("wrong");
    probe.type(kReturn);
    sleepMs(50);
    EXPECT_TRUE(run.running());
    EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    // After the held-back refusal (the delay runs from the end of the
    // check, which takes up to a few hundred ms) the entry takes the next try.
    sleepMs(static_cast<int>(WrongAnswerDelay(1).count()) + 1000);
    probe.type(kPassword);
    probe.type(kReturn);
    EXPECT_EQ(run.exitStatus(2000), 0) << run.stderrText();
    EXPECT_NE(run.stderrText().find("could not start the drawing process"), std::string::npos);
  }
}

TEST_F(GuardLockTest, ADrawerThatKeepsCrashingIsRestartedLessOftenAndTheLockHolds) {
  GuardRun run(*dir_, {"FAKE_DRAWER_CRASH_MS=150"});
  ASSERT_NE(waitLocked(run), XCB_WINDOW_NONE);
  long long first = run.logged("started");
  // Starts at 0, then 150 ms later each time it dies, after a pause of
  // 200, 400 and 800 ms.
  ASSERT_GE(run.waitLogged("crash", 6000, 4), 0);
  long long fourth = run.logged("started", 4);
  ASSERT_GE(fourth, 0);
  EXPECT_GE(fourth - first, 3 * 150 + 200 + 400 + 800 - 50);
  // The drawer logs its crash just before it dies; a key typed before the
  // guard has seen the death would still go to it. Wait for the guard.
  ASSERT_TRUE(waitUntil(3000, [&] { return countOf(run.stderrText(), "drawing process ended") >= 4; }))
      << run.stderrText();
  EXPECT_TRUE(run.running());
  EXPECT_EQ(probe.topmost(), probe.selectionOwner());
  EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
  // While the drawer is down (1.6 s now), the password still ends the session.
  probe.type(kControl);
  probe.type(kPassword);
  probe.type(kReturn);
  EXPECT_EQ(run.exitStatus(3000), 0) << run.stderrText();
  std::printf("drawer started %d times\n", run.count("started"));
}

TEST_F(GuardLockTest, WithItsOutputClosedTheRightPasswordStillGivesTheScreenBack) {
  // What the guard prints (a drawer's death, an ignored signal) must not
  // reach its X connection, which would then never answer the unlock.
  for (int round = 0; round < kRounds / 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    GuardRun run(*dir_, {"FAKE_DRAWER_CRASH_MS=300"}, LUMADEX_FAKE_DRAWER_EXE, true);
    ASSERT_NE(waitLocked(run), XCB_WINDOW_NONE);
    ASSERT_GE(run.waitLogged("crash", 3000), 0);
    kill(run.pid(), SIGTERM);
    sleepMs(100);
    EXPECT_TRUE(run.running());
    probe.type(kControl);
    probe.type(kPassword);
    probe.type(kReturn);
    // The check itself takes a few hundred ms; the screen comes back within a
    // second of it.
    bool freed = waitUntil(3000, [&] { return probe.grabKeyboard() == XCB_GRAB_STATUS_SUCCESS; });
    EXPECT_TRUE(freed);
    EXPECT_EQ(run.exitStatus(1500), 0);
    EXPECT_EQ(probe.selectionOwner(), XCB_WINDOW_NONE);
  }
}

TEST_F(GuardLockTest, TheKeyThatOpensTheEntryIsThePasswordsFirstCharacter) {
  for (int round = 0; round < kRounds / 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    GuardRun run(*dir_);
    ASSERT_NE(waitLocked(run), XCB_WINDOW_NONE);
    probe.type(kPassword[0]);
    ASSERT_GE(run.waitLogged("progress 1", 3000), 0) << "the opening key was lost";
    probe.type(kPassword + 1);
    probe.type(kReturn);
    EXPECT_EQ(run.exitStatus(3000), 0);
  }
}

TEST_F(GuardLockTest, ADrawerThatNeverAsksForThePasswordIsRestarted) {
  GuardRun run(*dir_, {"FAKE_DRAWER_DEAF=1"});
  ASSERT_NE(waitLocked(run), XCB_WINDOW_NONE);
  long long first = nowMs();
  for (int i = 0; i < kHungKeys; ++i) probe.type('q');
  ASSERT_GE(run.waitLogged("key", 1000, kHungKeys), 0);
  // Restarted once the keys have gone unanswered for a while (the guard
  // looks at least once a second), and not before.
  long long second = run.waitLogged("started", static_cast<int>(kHungAfter.count()) * 1000 + 2500, 2);
  ASSERT_GE(second, 0) << run.stderrText();
  EXPECT_GE(second - first, kHungAfter.count() * 1000);
  EXPECT_NE(run.stderrText().find("does not answer"), std::string::npos);
  EXPECT_EQ(probe.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
}

}  // namespace
}  // namespace lumadex::platform::guard
