// SPDX-License-Identifier: GPL-3.0-or-later
// A soak of the saver's whole change path without waiting, on two monitors
// (a landscape one and an upright one): choose the next entry for each,
// decode it through the real decoders (every type the queue takes,
// colour-managed pictures among them), fit it to its monitor, gamma, plan
// the paint and run both transitions to the end, ten thousand times (two
// thousand under the sanitizers). Mixed in: input during a preparation
// that a refused password then takes back, transitions broken off by input
// and finished at once, and steps back through the monitors' histories. Memory and open files must stay
// level (LeakSanitizer watches the sanitizer build), and every change that
// was not interrupted must show its picture.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "imaging/lib_builders.h"
#include "imaging/modern_builders.h"
#include "imaging/preparation.h"
#include "imaging/store.h"
#include "qvolib32/effect_table.h"
#include "queue/lifecycle.h"
#include "queue/queue_fixture.h"
#include "queue/record_io.h"
#include "saver/paint_plan.h"
#include "saver/monitor_round.h"
#include "saver/picture_history.h"
#include "saver/sequencer.h"

namespace lumadex::saver {
namespace {

using imaging::Rgb;
namespace it = imaging::testing;

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int openFiles() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

std::vector<Rgb> gradient(int w, int h, int seed) {
  std::vector<Rgb> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.push_back(Rgb{static_cast<std::uint8_t>((x * 3 + seed * 40) & 255), static_cast<std::uint8_t>((y * 2 + seed) & 255),
                       static_cast<std::uint8_t>((x + y + seed * 17) & 255)});
  return px;
}

imaging::Image imageOf(int w, int h, const std::vector<Rgb>& px) {
  imaging::Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = 24;
  img.pixels.resize(px.size() * 4);
  for (size_t i = 0; i < px.size(); ++i) imaging::PutPixel(&img.pixels[i * 4], px[i]);
  return img;
}

TEST(SaverSoak, TenThousandChangesStayLevel) {
  queue::test::QueueWorld world;
  world.env.screenWidthPx = 320;
  world.env.screenHeightPx = 240;
  world.env.runMode = RunMode::Saver;
  ASSERT_TRUE(queue::OpenCurrentQueue(world.ctx));
  const int w = 160, h = 120;
  std::vector<Rgb> palette;
  for (int i = 0; i < 256; ++i) palette.push_back(Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 90});
  it::Bytes indices;
  for (int i = 0; i < w * h; ++i) indices.push_back(static_cast<std::uint8_t>((i / 7) & 255));
  it::Bytes bgr;
  for (const Rgb& c : gradient(w, h, 4)) bgr.insert(bgr.end(), {c.b, c.g, c.r});
  it::PngFixture png{w, h, 2, 8, false, {}, {}, -1, {}};
  for (int y = 0; y < h; ++y) {
    it::Bytes row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 77});
    png.rows.push_back(row);
  }
  it::ModernFixture modern;
  modern.width = w;
  modern.height = h;
  modern.pixels = it::TestPattern(w, h, 8, false, false);
  modern.icc = it::DisplayP3Profile();
  it::PngFixture withProfile = png;
  withProfile.icc = it::AdobeRgbProfile();
  std::vector<std::pair<std::string, it::Bytes>> files = {
      {"a.bmp", imaging::StoreBmp(imageOf(w, h, gradient(w, h, 1))).value()},
      {"b.jpg", imaging::StoreJpeg(imageOf(w, h, gradient(w, h, 2)), 85).value()},
      {"c.png", it::MakePng(png)},
      {"d.gif", it::MakeGif({w, h, palette, 0, 0, 0, w, h, true, {}, -1, indices})},
      {"e.tga", it::MakeTga({2, w, h, 24, 0x20, {}, 0, 24, {}, bgr})},
      {"f.pcx", it::MakePcx({w, h, 8, 1, 0, 5, 1, {}, it::PcxEncode(indices), palette})},
      {"g.tif", it::MakeTiff({.width = w, .height = h, .compression = 5, .rowsPerStrip = 16, .data = bgr})},
      // Today's formats, and pictures whose colours are converted to sRGB.
      {"h.webp", it::MakeWebp(modern)},
      {"i.avif", it::MakeAvif(modern)},
      {"j.heic", it::MakeHeif(modern)},
      {"k.jxl", it::MakeJxl(modern)},
      {"l.jpeg", it::MakeJpeg({.width = w, .height = h, .pixels = gradient(w, h, 5), .quality = 85,
                               .icc = it::AdobeRgbProfile()})},
      {"m.png", it::MakePng(withProfile)},
  };
  for (auto& [name, bytes] : files) {
    queue::test::writeFile(world.dir / name, bytes);
    ASSERT_EQ(world.add(name), -1) << name;
  }
  world.state.header.order = 1;
  world.state.header.gammaCorrect = -1;
  ASSERT_TRUE(queue::WriteHeaderRetry(world.state, world.env.queueFilePath, world.state.header));
  world.state.entry.tiled = 0;

  settings::SettingsValues settings;
  settings.gammaCorrection = 1.3f;
  settings.effectCount = 15;
  for (int i = 1; i <= 15; ++i) settings.effectList[static_cast<size_t>(i)] = static_cast<Int16>(i);
  settings.paintTarget = 1;
  imaging::ImageWorkFlags work;
  imaging::Picbuf scratch;
  bool choosing = false;
  UnitRandom random = seededRandom();
  // Every 7th change a key arrives during the preparation (the first time
  // it lets events run); the refused password then lowers the stop again.
  bool keyDuringPreparation = false;
  auto events = [&] {
    if (keyDuringPreparation) work.stopRequested = true;
  };
  struct Monitor {
    int width, height;
    imaging::Picbuf working;
    queue::QueueEntry entry;
    std::vector<qvo::Pixel> target;
    PictureHistory history;
  };
  Monitor monitors[2] = {{320, 240, {}, {}, {}, {}}, {240, 320, {}, {}, {}, {}}};
  for (Monitor& m : monitors) m.target.assign(static_cast<size_t>(m.width) * m.height, 0);
  auto prepareFor = [&](int index, int slot) {
    Monitor& m = monitors[index];
    imaging::PrepareContext prep{world.env, world.state, work, settings, m.working, scratch, events, {}, 0, 0, {}};
    prep.fitWidth = static_cast<Int16>(m.width);
    prep.fitHeight = static_cast<Int16>(m.height);
    if (!imaging::PrepareNextImage(prep, slot)) return false;
    m.entry = world.state.entry;
    return true;
  };
  SequencerContext seq{world.env, world.state, work, choosing, random, {}};

#ifdef __SANITIZE_ADDRESS__
  // Under the sanitizers each change costs some thirty times more; two
  // thousand still pass every type many times over for LeakSanitizer, and
  // memory is not measured there (see below).
  constexpr int kDefaultChanges = 2000;
#else
  constexpr int kDefaultChanges = 10000;
#endif
  const int changes =
      std::getenv("LUMADEX_SOAK_CHANGES") ? std::atoi(std::getenv("LUMADEX_SOAK_CHANGES")) : kDefaultChanges;
  long rssAt1000 = 0;
  int fdsAt1000 = 0;
  int prepared = 0, interrupted = 0, steppedBack = 0;
  for (int i = 1; i <= changes; ++i) {
    keyDuringPreparation = i % 7 == 0;
    int ready = 0;
    if (i % 13 == 0) {
      // The slideshow's Left: each monitor's picture before comes back.
      for (int m = 0; m < 2; ++m) {
        std::optional<int> slot = monitors[m].history.back();
        if (!slot) continue;
        seq.prepare = [&, m](int s) -> Int16 { return prepareFor(m, s) ? -1 : 0; };
        if (PrepareShownAgain(seq, *slot) == -1) ++ready;
        else monitors[m].history.undo(-1);
      }
      if (ready > 0) ++steppedBack;
    } else {
      std::vector<MonitorPick> picks = ChooseForMonitors(seq, 2, prepareFor);
      for (int m = 0; m < 2; ++m) {
        if (picks[static_cast<size_t>(m)].place == 0) continue;
        monitors[m].history.shown(picks[static_cast<size_t>(m)].slot);
        ++ready;
      }
    }
    if (ready == 2) {
      ++prepared;
      for (int m = 0; m < 2; ++m) {
        Monitor& mon = monitors[m];
        PaintPlan plan = PlanPaint(mon.working.picture(), mon.entry, world.state.header, settings,
                                   static_cast<Int16>(mon.width), static_cast<Int16>(mon.height), random,
                                   static_cast<std::uint32_t>(i * 2 + m));
        qvo::SourcePicture picture{reinterpret_cast<const qvo::Pixel*>(plan.picture.pixels.data()),
                                   plan.picture.width, plan.picture.height, plan.picture.width};
        qvo::TargetSurface surface{mon.target.data(), mon.width, mon.height, mon.width};
        qvo::Transition t = qvo::startEffect(plan.effect, surface, picture, plan.args);
        // Every 11th transition is broken off after a few frames and
        // finished at once, as input during a transition does.
        for (int frame = 0; !t.step().done; ++frame) {
          if (i % 11 == 0 && frame == 3) {
            while (!t.done()) t.step();
            break;
          }
        }
      }
    } else if (keyDuringPreparation) {
      ++interrupted;
      for (Monitor& m : monitors) EXPECT_EQ(m.working.contents(), 0) << "change " << i;
    }
    keyDuringPreparation = false;
    work.stopRequested = false;  // the password was refused: the session goes on
    for (Monitor& m : monitors) m.working.clear();
    if (i == std::min(1000, changes)) {
      rssAt1000 = residentKiB();
      fdsAt1000 = openFiles();
    }
  }
  long rssEnd = residentKiB();
  int fdsEnd = openFiles();
  std::printf("soak: %d changes on two monitors, %d prepared (%d of them back through the history), %d broken off "
              "by input; resident %ld KiB at change 1000, %ld KiB at the end (%+ld KiB); open files %d then %d\n",
              changes, prepared, steppedBack, interrupted, rssAt1000, rssEnd, rssEnd - rssAt1000, fdsAt1000, fdsEnd);
  // Every change not broken off shows a picture on both monitors.
  EXPECT_EQ(interrupted, changes / 7);
  EXPECT_EQ(prepared + interrupted, changes);
#ifndef __SANITIZE_ADDRESS__
  // (Under AddressSanitizer freed memory waits in its quarantine, so the
  // resident size says nothing there; LeakSanitizer checks leaks instead.)
  EXPECT_LE(rssEnd - rssAt1000, 2048);
#endif
  EXPECT_EQ(fdsEnd, fdsAt1000);
}

}  // namespace
}  // namespace lumadex::saver
