// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// "lumadex-tool migrate ...": brings queues and settings made on Windows over
// to this machine in one step, mapping every Windows path they hold.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace lumadex::tool {

// Runs the migration; args start after the word "migrate". The settings of
// an export given with --settings are written into `registry`'s per-user
// store. Returns 0 when nothing is missing, 1 when some pictures or sounds
// are, 2 on bad input.
int RunMigrateCommand(const std::vector<std::string>& args, const platform::Registry& registry,
                      std::ostream& out, std::ostream& err);

}  // namespace lumadex::tool
