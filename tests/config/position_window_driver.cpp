// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the position window for one slot of a queue file on the display of
// its environment and exits when the window closes: 0 when it opened, 1
// when it did not. The end-to-end test drives it with synthesized input
// until the queue list's command can open the window in the program.
#include <QApplication>
#include <QScreen>

#include <cstdlib>
#include <string>

#include "config/ui/position_window.h"
#include "queue/record_io.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  QApplication app(argc, argv);
  using namespace lumadex;
  Environment env;
  env.queueFilePath = argv[1];
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  env.screenWidthPx = static_cast<Int16>(screen.width());
  env.screenHeightPx = static_cast<Int16>(screen.height());
  settings::SettingsValues values;
  queue::QueueState state;
  imaging::ImageWorkFlags work;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  platform::SilentDialogs boxes;
  if (!queue::ReadHeader(state, env.queueFilePath, state.header)) return 1;
  config::ui::DialogServices services{env, values, state, work, reg, boxes, "", nullptr, nullptr};
  config::ui::PositionHooks hooks{{}, [] { QCoreApplication::exit(0); }};
  if (!config::ui::OpenPositionDialog(services, std::atoi(argv[2]), hooks)) return 1;
  return app.exec();
}
