// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help_index.h"

#include <sstream>

#include "common/text.h"

namespace lumadex::platform {

namespace {

// Turns the text of the topic table into HelpTopic records and finds a topic by its context
// number. ParseHelpIndex reads the text line by line and drops a trailing CR. It splits each
// remaining line on '|' with Split, and keeps it only when the context parses and both the file
// and the title are there; TopicForContext then returns the first topic that matches.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(trimBlanks(part));
  // getline gives no field after a final separator, so one is added here: "1|a|" yields three
  // fields, the last empty, and is then rejected for lacking a title.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

}  // namespace

std::vector<HelpTopic> ParseHelpIndex(const std::string& text) {
  std::vector<HelpTopic> topics;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trimBlanks(line).empty() || trimBlanks(line)[0] == '#') continue;
    const std::vector<std::string> f = Split(line, '|');
    if (f.size() < 3 || f[1].empty() || f[2].empty()) continue;
    HelpTopic t;
    try {
      // stoi takes a leading number ("12x" gives 12) and throws on text with none or on overflow;
      // either way the line is skipped.
      t.context = std::stoi(f[0]);
    } catch (...) {
      continue;
    }
    t.file = f[1];
    t.title = f[2];
    if (f.size() > 3)
      for (const std::string& k : Split(f[3], ','))
        if (!k.empty()) t.keywords.push_back(k);
    topics.push_back(std::move(t));
  }
  return topics;
}

std::optional<HelpTopic> TopicForContext(const std::vector<HelpTopic>& topics, int context) {
  // Topics of context 0 are never returned, even when listed.
  if (context <= 0) return std::nullopt;
  for (const HelpTopic& t : topics)
    if (t.context == context) return t;
  return std::nullopt;
}

}  // namespace lumadex::platform
