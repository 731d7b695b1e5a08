// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// lumadex-colour: the imaging colour work as a command-line program, so that
// bench/colour.sh can time it as whole processes (file reading and writing
// included) beside other programs that do the same jobs.
//
//   lumadex-colour photo W H SEED OUT.ppm      make the test picture
//   lumadex-colour palette OUT.ppm             the common palette, 256 x 1
//   lumadex-colour reduce N IN.ppm OUT.ppm     N colours, dithered
//   lumadex-colour map IN.ppm OUT.ppm          dithered to the common palette
//   lumadex-colour resize W H IN.ppm OUT.ppm   resize mode 3
//   lumadex-colour psnr SOURCE.ppm OTHER.ppm   PSNR after a 1.5-pixel blur
//   lumadex-colour time-resize W H NW NH RUNS  median ms of Resize in memory
//                                              (processor time, then wall clock)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "imaging/color_reduce.h"
#include "imaging/palettes.h"
#include "imaging/resample.h"
#include "photo.h"
#include "ppm_io.h"
#include "psnr.h"

namespace {

using namespace lumadex;

int Usage() {
  std::fprintf(stderr,
               "usage: lumadex-colour photo W H SEED OUT | palette OUT | reduce N IN OUT |\n"
               "       map IN OUT | resize W H IN OUT | psnr SOURCE OTHER |\n"
               "       time-resize W H NW NH RUNS\n");
  return 2;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "lumadex-colour: %s\n", what.c_str());
  return 1;
}

int Number(const char* s) { return std::atoi(s); }

int Write(const std::string& path, const imaging::Image& img) {
  return bench::WritePpm(path, img) ? 0 : Fail("cannot write " + path);
}

int Run(const std::vector<std::string>& a) {
  if (a.empty()) return Usage();
  const std::string& cmd = a[0];
  if (cmd == "photo" && a.size() == 5) {
    return Write(a[4], bench::MakePhoto(Number(a[1].c_str()), Number(a[2].c_str()),
                                        static_cast<std::uint32_t>(std::strtoul(a[3].c_str(), nullptr, 10))));
  }
  if (cmd == "palette" && a.size() == 2) {
    imaging::Image strip;
    strip.width = 256;
    strip.height = 1;
    strip.pixels.resize(strip.stride());
    for (int i = 0; i < 256; ++i) imaging::PutPixel(strip.row(0) + 4 * i, imaging::CommonPaletteColors()[i]);
    return Write(a[1], strip);
  }
  if (cmd == "time-resize" && a.size() == 6) {
    const imaging::Image src = bench::MakePhoto(Number(a[1].c_str()), Number(a[2].c_str()), 7);
    // Processor time of this thread, so that other work on a shared machine
    // counts less; the wall-clock median follows it.
    auto cpuMs = [] {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    std::vector<double> cpu, wall;
    for (int i = 0; i < std::max(1, Number(a[5].c_str())); ++i) {
      const double c0 = cpuMs();
      const auto t0 = std::chrono::steady_clock::now();
      const imaging::Image out = imaging::Resize(src, Number(a[3].c_str()), Number(a[4].c_str()));
      const auto t1 = std::chrono::steady_clock::now();
      const double c1 = cpuMs();
      if (out.width == 0) return Fail("bad size");
      cpu.push_back(c1 - c0);
      wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    std::printf("%.2f %.2f\n", cpu[cpu.size() / 2], wall[wall.size() / 2]);
    return 0;
  }
  const bool twoFiles = a.size() >= 3;
  if (!twoFiles) return Usage();
  const std::string in = a[a.size() - 2], out = a[a.size() - 1];
  auto src = bench::ReadPpm(cmd == "psnr" ? a[1] : in);
  if (!src) return Fail("cannot read " + (cmd == "psnr" ? a[1] : in));
  if (cmd == "reduce" && a.size() == 4) {
    auto r = imaging::ReduceColors(*src, Number(a[1].c_str()));
    if (!r.ok()) return Fail("reduction failed");
    return Write(out, r.value());
  }
  if (cmd == "map" && a.size() == 3) {
    auto r = imaging::DitherPal(*src, imaging::BuildCommonPalette());
    if (!r.ok()) return Fail("mapping failed");
    return Write(out, r.value());
  }
  if (cmd == "resize" && a.size() == 5) {
    const imaging::Image r = imaging::Resize(*src, Number(a[1].c_str()), Number(a[2].c_str()));
    if (r.width == 0) return Fail("bad size");
    return Write(out, r);
  }
  if (cmd == "psnr" && a.size() == 3) {
    auto other = bench::ReadPpm(a[2]);
    if (!other) return Fail("cannot read " + a[2]);
    const double db = bench::BlurredPsnr(*src, *other, 1.5);
    if (db < 0) return Fail("sizes differ");
    std::printf("%.3f\n", db);
    return 0;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
