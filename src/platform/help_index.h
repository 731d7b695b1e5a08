// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The help's table of topics: one line per topic in "topics.lst" of the help
// folder, "context|file|title|keyword, keyword". Context 0 is a topic that
// no dialog opens directly; lines starting with "#" are comments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumadex::platform {

struct HelpTopic {
  int context = 0;
  std::string file;   // relative to the help folder
  std::string title;
  std::vector<std::string> keywords;
};

inline constexpr const char* kHelpIndexFile = "topics.lst";

// Parses the topic table; malformed lines are skipped.
std::vector<HelpTopic> ParseHelpIndex(const std::string& text);

// The topic of a context number, if any.
std::optional<HelpTopic> TopicForContext(const std::vector<HelpTopic>& topics, int context);

}  // namespace lumadex::platform
