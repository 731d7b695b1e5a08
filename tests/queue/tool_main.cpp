// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-alone runner of the queue subcommands, for black-box tests and the
// benchmark script: queue_tool ARGS... behaves as "lumadex-tool queue ARGS...".
#include <iostream>

#include "tool/queue_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return lumadex::tool::RunQueueCommand(args, std::cout, std::cerr);
}
