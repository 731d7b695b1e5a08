// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Which queue file is the current one: the "QueueName" setting, or the
// data folder's "untitled.qu2" in its place.
#pragma once

#include "common/environment.h"
#include "platform/registry.h"

namespace lumadex::settings {

// Sets env.queueFilePath from "QueueName", substituting the data folder's
// "untitled.qu2" when the name is empty or names no queue file. Only the
// configuration window writes the substitute back: the saver and the
// previews leave the user's choice alone, since a queue on a removable disk
// or a network share is often only out of reach for a while.
void ResolveQueueName(const platform::Registry& reg, Environment& env, bool writeBack = true);

}  // namespace lumadex::settings
