// SPDX-License-Identifier: GPL-3.0-or-later
// Times every transition end to end, the way the saver gets a frame to the
// screen: the step paints into the screen-sized target, which is memory
// shared with the X server, and each rectangle it changed is put from there
// to a full-screen window on an X server of this program's own (nothing is
// copied on this side before the server's copy); the frame counts as shown
// once the server has answered a request sent after it (so it has drawn the
// frame). Per effect and screen size: frames, the median and 95th-percentile
// time from the frame's start until the server has it, the frames that miss
// a 16.7 ms slot, and the share of the screen sent per frame.
//
//   transition_bench [RUNS] [WxH ...]     default 3 runs at 1920x1080 and 3840x2160
//
// Goals: at 3840 x 2160 every effect's 95th percentile within 8 ms; at
// 1920 x 1080 no frame misses its slot.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/xvfb.h"
#include "qvolib32/effect_table.h"
#include "saver/effect_choice.h"

using namespace lumadex;
using namespace lumadex::qvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kSlotMs = 1000.0 / 60.0;
constexpr double kGoal4kP95Ms = 8.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Quantile(std::vector<double> v, int percent) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * percent / 100)];
}

// A full-screen window and a shared-memory image of the screen's size.
class Screen {
 public:
  Screen(const std::string& display, int w, int h) : w_(w), h_(h) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c_, &xcb_shm_id);
    if (!shm || !shm->present) return;
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const uint32_t values[] = {s->black_pixel, 1};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, s->root, 0, 0, static_cast<uint16_t>(w),
                      static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c_, window_);
    gc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, gc_, window_, 0, nullptr);
    depth_ = s->root_depth;
    shmId_ = ::shmget(IPC_PRIVATE, static_cast<size_t>(w) * h * 4, IPC_CREAT | 0600);
    if (shmId_ < 0) return;
    pixels_ = static_cast<Pixel*>(::shmat(shmId_, nullptr, 0));
    segment_ = xcb_generate_id(c_);
    xcb_shm_attach(c_, segment_, static_cast<uint32_t>(shmId_), 0);
    sync();
    ::shmctl(shmId_, IPC_RMID, nullptr);
    ok_ = true;
  }
  ~Screen() {
    if (pixels_) ::shmdt(pixels_);
    if (c_) xcb_disconnect(c_);
  }
  bool ok() const { return ok_; }
  Pixel* pixels() { return pixels_; }
  // Puts a rectangle of the image to the window.
  void put(const Rect& r) {
    xcb_shm_put_image(c_, window_, gc_, static_cast<uint16_t>(w_), static_cast<uint16_t>(h_),
                      static_cast<uint16_t>(r.x), static_cast<uint16_t>(r.y), static_cast<uint16_t>(r.w),
                      static_cast<uint16_t>(r.h), static_cast<int16_t>(r.x), static_cast<int16_t>(r.y), depth_,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  }
  // Returns once the server has handled every request sent before.
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  xcb_shm_seg_t segment_ = 0;
  int shmId_ = -1;
  Pixel* pixels_ = nullptr;
  uint8_t depth_ = 24;
  int w_, h_;
  bool ok_ = false;
};

struct Row {
  const char* routine;
  const char* shot;
  int frames;
  double median, p95, worst, share;
  int missed;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<std::string> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(argv[i]);
  if (sizes.empty()) sizes = {"1920x1080", "3840x2160"};
  bool met4k = true, met1080 = true, any4k = false, any1080 = false;
  for (const std::string& size : sizes) {
    int W = 0, H = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &W, &H) != 2 || W <= 0 || H <= 0) return 2;
    bench::Xvfb server(size);
    Screen screen(server.display(), W, H);
    if (server.display().empty() || !screen.ok()) {
      std::fprintf(stderr, "no X server with shared memory at %s\n", size.c_str());
      return 1;
    }
    // The saver's window is on the screen before its first transition: the
    // whole image once, so that first touches of memory are not timed.
    std::fill(screen.pixels(), screen.pixels() + static_cast<size_t>(W) * H, 0xFF000000u);
    screen.put(Rect{0, 0, W, H});
    screen.sync();
    std::vector<Pixel> source(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | static_cast<Pixel>(i * 2654435761u >> 8);
    // The saver's target: the screen's picture the effects paint into, in
    // the memory the server reads the frames from.
    Pixel* const target = screen.pixels();
    const TargetSurface surface{target, W, H, W};
    // A picture covering the screen, and a smaller one off centre.
    struct Shot { const char* name; int x, y, w, h; };
    const Shot shots[] = {{"full", 0, 0, W, H}, {"part", -W / 20, H * 5 / 27, W * 5 / 6, H * 5 / 6}};
    std::printf("\n%s, %d run(s) of each effect; times from the frame's start until the X server has it\n",
                size.c_str(), runs);
    std::printf("%-26s %-5s %6s %9s %8s %8s %7s %8s\n", "routine", "pic", "frames", "median ms", "p95 ms", "max ms",
                "missed", "sent %");
    for (const Shot& shot : shots) {
      const SourcePicture picture{source.data(), shot.w, shot.h, W};
      for (const EffectEntry& e : effectTable()) {
        saver::PaintCall call;
        call.x = shot.x;
        call.y = shot.y;
        call.width = shot.w;
        call.height = shot.h;
        call.areaWidth = static_cast<Int16>(W);
        call.areaHeight = static_cast<Int16>(H);
        call.step = saver::effectStep(static_cast<Int16>(W));
        call.target = 1;
        call.background = 0x00404040;
        const EffectArgs args = saver::painterArgs(static_cast<Int16>(e.number), call, 1);
        std::vector<double> frames;
        double sent = 0;
        int frameCount = 0;
        for (int run = 0; run < runs; ++run) {
          std::fill(target, target + static_cast<size_t>(W) * H, 0xFF000000u);
          Transition t = startEffect(e.number, surface, picture, args);
          frameCount = t.frameCount();
          while (!t.done()) {
            const auto f0 = Clock::now();
            const StepResult r = t.step();
            // Each changed rectangle to the server, as the saver window puts
            // it from its shared image.
            for (const Rect& d : r.parts) {
              screen.put(d);
              sent += static_cast<double>(d.w) * d.h / (static_cast<double>(W) * H);
            }
            screen.sync();
            frames.push_back(Ms(Clock::now() - f0));
          }
        }
        if (frames.empty()) continue;
        const double p95 = Quantile(frames, 95);
        const int missed = static_cast<int>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > kSlotMs; }));
        std::printf("%-26s %-5s %6d %9.2f %8.2f %8.2f %7d %8.1f\n", e.routine, shot.name, frameCount,
                    Quantile(frames, 50), p95, *std::max_element(frames.begin(), frames.end()), missed,
                    100.0 * sent / static_cast<double>(frames.size()));
        if (W >= 3840) {
          any4k = true;
          met4k = met4k && p95 <= kGoal4kP95Ms;
        }
        if (W == 1920 && H == 1080) {
          any1080 = true;
          met1080 = met1080 && missed == 0;
        }
      }
    }
  }
  std::printf("\n");
  if (any4k)
    std::printf("goal every effect's 95th percentile <= %.0f ms at 3840x2160: %s\n", kGoal4kP95Ms,
                met4k ? "met" : "NOT met");
  if (any1080) std::printf("goal no missed 16.7 ms slot at 1920x1080: %s\n", met1080 ? "met" : "NOT met");
  return 0;
}
