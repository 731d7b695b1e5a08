// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/system_facts.h"

namespace lumadex::platform {

// The primary screen as Qt reports it. Needs a QGuiApplication.
class QtDisplayInfo : public DisplayInfo {
 public:
  DisplayFacts facts() override;
};

}  // namespace lumadex::platform
