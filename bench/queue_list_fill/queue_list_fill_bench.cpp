// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the configuration window's queue list from a queue of 6000 entries,
// on the offscreen platform, and times it against cat reading the same
// file. Prints the medians and their ratio.
//   queue_list_fill_bench [RUNS]
#include <QApplication>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <vector>

#include "config/big_queue.h"
#include "config/ui/config_window.h"
#include "platform/registry.h"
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

// One run of cat on the file, output to /dev/null, in milliseconds.
double timeCat(const std::string& path) {
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execlp("cat", "cat", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return ms(Clock::now() - t0);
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
  if (!config::test::WriteBigQueue(env.queueFilePath, 6000, dir.path())) return 1;

  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  settings::SettingsValues values;
  queue::QueueState queue;
  imaging::ImageWorkFlags work;
  config::CloseTries tries;
  platform::SilentDialogs boxes;
  config::ui::ConfigWindowServices s{env, values, queue, work, tries, reg, boxes, "",
                                     [](const std::string&) { return false; }, {}, {}, {}, nullptr};
  config::ui::ConfigWindow window(std::move(s));
  window.load();
  window.show();
  for (int i = 0; i < 5 && !queue.listFilled; ++i) QApplication::processEvents();

  std::vector<double> fill, cat;
  timeCat(env.queueFilePath);  // warm the page cache
  for (int r = 0; r < runs; ++r) {
    // The list as "List Details" leaves it: empty, not filled.
    window.listCommands().emptyQueueList();
    queue.listFilled = false;
    QApplication::processEvents();
    const auto t0 = Clock::now();
    window.listCommands().FillQueueList();
    QApplication::processEvents();  // the rows reach the view
    fill.push_back(ms(Clock::now() - t0));
    cat.push_back(timeCat(env.queueFilePath));
  }
  const int rows = window.queueList()->model()->rowCount();
  const double f = median(fill), c = median(cat);
  std::printf("queue file: 6000 entries, %lld bytes; %d runs\n", static_cast<long long>(std::filesystem::file_size(env.queueFilePath)), runs);
  std::printf("%-34s %10s\n", "", "median ms");
  std::printf("%-34s %10.1f\n", "list fill, 6000 rows (offscreen)", f);
  std::printf("%-34s %10.1f\n", "cat of the queue file", c);
  std::printf("ratio fill / cat: %.1f   rows listed: %d\n", f / c, rows);
  return rows == 6000 ? 0 : 1;
}
