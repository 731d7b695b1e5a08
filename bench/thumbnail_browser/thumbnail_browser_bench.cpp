// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the thumbnail browser on a queue of 6000 pictures whose thumbnails
// are stored, on the offscreen platform, and times the twenty cells of the
// first view (from the refresh that the browser's timer starts) and the
// scroll by one row, against their goals (100 ms and 30 ms). Prints medians.
//   thumbnail_browser_bench [RUNS]
#include <QApplication>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "config/big_queue.h"
#include "config/queue_list.h"
#include "config/ui/thumbnail_window.h"
#include "imaging/preparation.h"
#include "imaging/store.h"
#include "platform/registry.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "support/temp_dir.h"

using namespace lumadex;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

imaging::Image Gradient(int w, int h) {
  imaging::Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = 24;
  img.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = img.row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(x * 255 / w);
      p[1] = static_cast<std::uint8_t>(y * 255 / h);
      p[2] = 128;
      p[3] = 255;
    }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  lumadex::testing::TempDir dir;
  Environment env;
  env.windowsDirectory = dir.path();
  env.userDataDirectory = dir.path();
  env.queueFilePath = dir.file("big.qu2");
  env.runMode = RunMode::Configure;
  env.screenWidthPx = 1024;
  env.screenHeightPx = 768;
  env.screenColorDepth = 24;
  constexpr int kCount = 6000;

  // 6000 names of one 640 x 480 picture (hard links share its date), and a
  // queue of them; the first entry's thumbnail is made once and stored in all.
  const auto bmp = imaging::StoreBmp(Gradient(640, 480));
  if (!bmp) return 1;
  lumadex::testing::WriteText(dir.file("p0001.bmp"), std::string(bmp->begin(), bmp->end()));
  for (int p = 2; p <= kCount; ++p) {
    char name[32];
    std::snprintf(name, sizeof name, "p%04d.bmp", p);
    if (::link(dir.file("p0001.bmp").c_str(), dir.file(name).c_str()) != 0) return 1;
  }
  if (!config::test::WriteBigQueue(env.queueFilePath, kCount, dir.path())) return 1;

  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  settings::SettingsValues values;
  queue::QueueState queue;
  imaging::ImageWorkFlags work;
  platform::SilentDialogs boxes;
  queue::QueueContext ctx{env, queue, boxes, nullptr, {}, nullptr, {}, {}};
  if (!queue::OpenCurrentQueue(ctx)) return 1;
  {
    imaging::Picbuf working, scratch;
    imaging::PrepareContext prep{env, queue, work, values, working, scratch, {}, {}, 0, 0, {}};
    imaging::ThumbnailCellContext cell{prep, nullptr, boxes};
    imaging::PrepareThumbnailCell(cell, 1);
    if (!queue::ReadEntry(queue, env.queueFilePath, queue::SlotOf(queue.header, 1))) return 1;
    const queue::QueueEntry made = queue.entry;
    if (!isSet(made.infoValid)) return 1;
    for (int p = 2; p <= kCount; ++p) {
      const int slot = queue::SlotOf(queue.header, p);
      queue::EditEntry(env.queueFilePath, slot, [&](queue::QueueEntry& e) {
        e.fileTime = made.fileTime;
        e.colorDepth = made.colorDepth;
        e.width = made.width;
        e.height = made.height;
        e.infoValid = made.infoValid;
        e.thumbnail = made.thumbnail;
        return true;
      });
    }
  }
  config::MemoryQueueList list;
  for (int p = 1; p <= kCount; ++p) list.appendRow({"p", 4, p});

  config::ui::DialogServices services{env, values, queue, work, reg, boxes, "", nullptr, nullptr};
  std::vector<double> first, row;
  for (int r = 0; r < runs; ++r) {
    config::ui::BrowserWiring w;
    w.queue = &ctx;
    w.list = &list;
    w.firstVisibleIndex = [r] { return (r * 500) % 5900; };  // a different part of the queue each run
    auto* b = new config::ui::ThumbnailWindow(nullptr, services, w);
    b->start();
    b->refreshTimer().stop();
    QApplication::processEvents();
    auto t0 = Clock::now();
    b->browser().refresh();
    QApplication::processEvents();
    first.push_back(ms(Clock::now() - t0));
    const int loaded = b->cellsLoaded();
    t0 = Clock::now();
    b->browser().scrolled(b->browser().topRow() + 1);
    b->browser().refresh();
    QApplication::processEvents();
    row.push_back(ms(Clock::now() - t0));
    // The cells show the stored thumbnails, not the black cell of a failure.
    const QImage shown = b->cell(1)->pixmap().toImage();
    const bool drawn = !shown.isNull() && qRed(shown.pixel(shown.width() / 2, shown.height() / 2)) > 100;
    if (loaded != 20 || b->cellsLoaded() != 25 || !drawn) {
      std::fprintf(stderr, "cells loaded: %d then %d\n", loaded, b->cellsLoaded());
      return 1;
    }
    b->close();
    QApplication::processEvents();
  }
  std::printf("queue: %d entries with stored thumbnails; %d runs (offscreen)\n", kCount, runs);
  std::printf("%-36s %10s %10s\n", "", "median ms", "goal ms");
  std::printf("%-36s %10.1f %10.1f\n", "first view, 20 cells drawn", median(first), 100.0);
  std::printf("%-36s %10.1f %10.1f\n", "scroll by one row (5 new cells)", median(row), 30.0);
  return 0;
}
