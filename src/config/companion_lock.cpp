// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/companion_lock.h"

#include "common/text.h"

namespace lumadex::config {

bool CompanionUsesQueue(const WindowTitled& windowTitled, const platform::Registry& reg,
                        const std::string& appName, const std::string& queueFilePath) {
  // With no window lookup, or no window bearing the companion caption, the answer is false before
  // the settings are read.
  if (!windowTitled || !windowTitled(kCompanionCaption)) return false;
  const std::string theirs = platform::ReadAppSetting(reg, appName, kCompanionSection, "QueueName", "");
  // Both paths are upper-cased, so letter case is ignored.
  return upperAscii(theirs) == upperAscii(queueFilePath);
}

}  // namespace lumadex::config
