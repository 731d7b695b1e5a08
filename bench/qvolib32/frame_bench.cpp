// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Times one frame of every transition at 1920 x 1080 against a plain copy of
// a whole frame measured in the same run. The goal: no effect's frame costs
// more than 2.5 such copies. Prints, per effect, the frame count, the start
// cost, the median, 95th-percentile and slowest frame, and their ratios to
// the copy. The goal is judged on the median frame.
//
// Usage: qvolib32_bench [runs]   (default 5 runs of every effect)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qvolib32/effect_table.h"

using namespace lumadex::qvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kGoal = 2.5;

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value 95 in 100 frames stay within; steadier than the slowest frame,
// which on a shared machine is often a scheduling hiccup.
double p95(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

// The arguments the saver hands over on a 1920 x 1080 screen: step 8 and the
// counts of each call.
EffectArgs screenArgs(int number, int x, int y, int w, int h) {
  EffectArgs a;
  a.x = x, a.y = y, a.width = w, a.height = h;
  a.areaWidth = kWidth, a.areaHeight = kHeight;
  a.step = 8, a.target = 1, a.background = 0x00404040, a.seed = 1;
  switch (number) {
    case 1: a.count = kHeight / 8 + (kHeight / 8) % 2; break;
    case 2: a.count = kWidth / 8 + (kWidth / 8) % 2; break;
    case 9: a.step = 16, a.count = 66; break;   // rounded(1080 / 16 - 1)
    case 10: a.step = 16, a.count = 119; break;  // rounded(1920 / 16 - 1)
    case 15: a.count = 108; break;              // rounded(1080 / 10)
    default: break;
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<Pixel> source(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | static_cast<Pixel>(i * 2654435761u >> 8);
  std::vector<Pixel> target(source.size(), 0xFF000000u);
  const TargetSurface surface{target.data(), kWidth, kHeight, kWidth};

  // The yardstick: one plain copy of a whole frame.
  std::vector<double> copies;
  for (int i = 0; i < 200; ++i) {
    const auto t0 = Clock::now();
    std::memcpy(target.data(), source.data(), source.size() * sizeof(Pixel));
    copies.push_back(micros(Clock::now() - t0));
  }
  const double copy = median(copies);
  std::printf("full-frame copy %dx%d: median %.1f us over %zu copies\n\n", kWidth, kHeight, copy,
              copies.size());

  // A picture covering the screen (every revealed pixel is a copy), and a
  // smaller one off centre (rows mix copy and background fill).
  struct Shot { const char* name; int x, y, w, h; };
  const Shot shots[] = {{"full", 0, 0, kWidth, kHeight}, {"part", -100, 200, 1600, 900}};

  std::printf("%-26s %-5s %6s %9s %10s %8s %9s %10s %7s %7s  %s\n", "routine", "pic",
              "frames", "start us", "median us", "p95 us", "max us", "median/cp", "p95/cp",
              "max/cp", "goal");
  bool allMet = true;
  for (const Shot& shot : shots) {
    const SourcePicture picture{source.data(), shot.w, shot.h, kWidth};
    for (const EffectEntry& e : effectTable()) {
      std::vector<double> frames, starts;
      int frameCount = 0;
      for (int run = 0; run < runs; ++run) {
        std::fill(target.begin(), target.end(), 0xFF000000u);
        const auto t0 = Clock::now();
        Transition t = startEffect(e.number, surface, picture,
                                   screenArgs(e.number, shot.x, shot.y, shot.w, shot.h));
        starts.push_back(micros(Clock::now() - t0));
        frameCount = t.frameCount();
        while (!t.done()) {
          const auto f0 = Clock::now();
          t.step();
          frames.push_back(micros(Clock::now() - f0));
        }
      }
      const double med = median(frames);
      const double worst = *std::max_element(frames.begin(), frames.end());
      const bool met = med <= kGoal * copy;
      allMet = allMet && met;
      const double high = p95(frames);
      std::printf("%-26s %-5s %6d %9.1f %10.2f %8.1f %9.1f %10.3f %7.3f %7.3f  %s\n", e.routine,
                  shot.name, frameCount, median(starts), med, high, worst, med / copy,
                  high / copy, worst / copy, met ? "met" : "MISSED");
    }
  }
  std::printf("\ngoal (median frame <= %.1f copies): %s\n", kGoal, allMet ? "met by every effect" : "missed");
  return allMet ? 0 : 1;
}
