// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/queue_name.h"

#include <exception>
#include <filesystem>

#include "common/text.h"
#include "platform/system_facts.h"
#include "settings/settings.h"

namespace lumadex::settings {

void ResolveQueueName(const platform::Registry& reg, Environment& env, bool writeBack) {
  std::string name;
  bool accepted = false;
  try {
    name = ReadOwnSetting(reg, env, "QueueName", "");
    accepted = !name.empty() && platform::IsRegularFile(name) && name.size() >= 3 &&
               upperAscii(name.substr(name.size() - 3)) == "QU2";
  } catch (const std::exception&) {
    accepted = false;
  }
  if (!accepted) {
    const std::string& home = env.userDataDirectory.empty() ? env.installPath : env.userDataDirectory;
    name = home + "/untitled.qu2";
  }
  // A name stored relative to some folder becomes a full one, so every
  // process finds the same file wherever it was started.
  if (std::error_code ec; !name.empty() && name[0] != '/') {
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    if (!ec) name = full.lexically_normal().string();
  }
  if (writeBack) WriteOwnSetting(reg, env, "QueueName", name);
  env.queueFilePath = name;
}

}  // namespace lumadex::settings
