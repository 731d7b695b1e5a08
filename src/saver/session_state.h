// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The program's state that a saver or preview works on: the environment,
// the settings in memory and the current queue. The program owns them; a
// session holds references.
#pragma once

#include "common/environment.h"
#include "queue/state.h"
#include "settings/settings.h"

namespace lumadex::saver {

struct SessionState {
  Environment& env;
  settings::SettingsValues& settings;
  queue::QueueState& queue;
};

}  // namespace lumadex::saver
