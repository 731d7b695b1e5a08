// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/xscreensaver_settings.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace lumadex::tool {

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kLabel = "\"Lumadex32\"";
constexpr const char* kListStart = "programs:\t\t\t\t\t\t\t\t      \\";
constexpr const char* kEntryIndent = "\t\t\t\t  ";

Lines lines(const std::string& text) {
  Lines out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string joined(const Lines& text) {
  std::string out;
  for (const std::string& line : text) out += line + "\n";
  return out;
}

std::string trimmedLeft(const std::string& s) {
  const size_t i = s.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string trimmed(const std::string& s) {
  std::string t = trimmedLeft(s);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
  return t;
}

bool setsResource(const std::string& line, const std::string& name) {
  return trimmedLeft(line).rfind(name + ":", 0) == 0;
}

// A line that the next one continues: it ends in a backslash.
bool continued(const std::string& line) {
  std::string t = line;
  if (!t.empty() && t.back() == '\r') t.pop_back();
  return !t.empty() && t.back() == '\\';
}

// The lines of the "programs:" resource, first and last (inclusive).
struct Block {
  size_t first = 0, last = 0;
};

std::optional<Block> programsBlock(const Lines& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!setsResource(text[i], "programs")) continue;
    Block b{i, i};
    while (continued(text[b.last]) && b.last + 1 < text.size()) ++b.last;
    return b;
  }
  return std::nullopt;
}

// One entry of the list and the lines it was written on.
struct Item {
  std::string text;  // trimmed, without its "\n"
  size_t firstLine = 0, lastLine = 0;
};

std::vector<Item> itemsOf(const Lines& text, const Block& b) {
  std::vector<Item> items;
  Item cur;
  bool open = false;
  for (size_t i = b.first; i <= b.last; ++i) {
    std::string content = text[i];
    if (i == b.first) content = trimmedLeft(content).substr(9);  // after "programs:"
    if (!content.empty() && content.back() == '\r') content.pop_back();
    if (continued(content)) content.pop_back();
    size_t at = 0;
    for (;;) {
      const size_t nl = content.find("\\n", at);
      const std::string piece = content.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      if (!trimmed(piece).empty()) {
        if (!open) cur = Item{"", i, i};
        open = true;
        cur.text += (cur.text.empty() ? "" : " ") + trimmed(piece);
        cur.lastLine = i;
      }
      if (nl == std::string::npos) break;
      if (open) items.push_back(cur);
      open = false;
      at = nl + 2;
    }
  }
  if (open) items.push_back(cur);
  return items;
}

struct Entry {
  bool disabled = false;
  std::string command;
};

// "[-] [visual:] ["label"] command" into its parts.
Entry parseEntry(std::string item) {
  Entry e;
  item = trimmed(item);
  if (!item.empty() && item[0] == '-') {
    e.disabled = true;
    item = trimmed(item.substr(1));
  }
  const size_t word = item.find_first_of(" \t");
  if (word != std::string::npos && word > 0 && item[word - 1] == ':' && item[0] != '"')
    item = trimmed(item.substr(word));
  if (!item.empty() && item[0] == '"') {
    const size_t close = item.find('"', 1);
    item = close == std::string::npos ? std::string() : trimmed(item.substr(close + 1));
  }
  e.command = item;
  return e;
}

bool runsLumadex(const std::string& command) {
  const std::string program = command.substr(0, command.find_first_of(" \t"));
  const size_t slash = program.rfind('/');
  return (slash == std::string::npos ? program : program.substr(slash + 1)) == "lumadex32";
}

std::string resourceValue(const Lines& text, const std::string& name) {
  for (const std::string& line : text)
    if (setsResource(line, name)) return trimmed(trimmedLeft(line).substr(name.size() + 1));
  return {};
}

std::optional<int> number(const std::string& s) {
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(s);
}

// Sets "name: value", replacing the line that sets it or adding one at the
// top (a line added at the end could be swallowed by a value that the
// file leaves continued on its last line).
void setResource(Lines& text, const std::string& name, const std::string& value) {
  for (std::string& line : text)
    if (setsResource(line, name)) {
      line = name + ":\t\t" + value;
      return;
    }
  text.insert(text.begin(), name + ":\t\t" + value);
}

// Gives a resource the line it had in `before`, or takes it out when
// `before` did not set it.
void restoreResource(Lines& text, const Lines& before, const std::string& name) {
  const auto old = std::find_if(before.begin(), before.end(), [&](const std::string& l) { return setsResource(l, name); });
  for (size_t i = 0; i < text.size(); ++i) {
    if (!setsResource(text[i], name)) continue;
    if (old == before.end()) text.erase(text.begin() + static_cast<long>(i));
    else text[i] = *old;
    return;
  }
}

// The changes from one text to another as runs of lines: the lines of
// `from` that go and the lines of `to` that come in their place.
struct Hunk {
  Lines from, to;
};

std::vector<Hunk> changes(const Lines& from, const Lines& to) {
  const size_t n = from.size(), m = to.size();
  std::vector<size_t> common((n + 1) * (m + 1), 0);  // longest common tail of from[i..] and to[j..]
  auto at = [&](size_t i, size_t j) -> size_t& { return common[i * (m + 1) + j]; };
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      at(i, j) = from[i] == to[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  std::vector<Hunk> out;
  Hunk cur;
  auto flush = [&] {
    if (!cur.from.empty() || !cur.to.empty()) out.push_back(cur);
    cur = Hunk{};
  };
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && from[i] == to[j]) {
      flush();
      ++i, ++j;
    } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
      cur.to.push_back(to[j++]);
    } else {
      cur.from.push_back(from[i++]);
    }
  }
  flush();
  return out;
}

// Replaces `what` by `with` when `what` occurs in `text` exactly once.
bool replaceUnique(Lines& text, const Lines& what, const Lines& with) {
  if (what.empty() || what.size() > text.size()) return false;
  std::optional<size_t> hit;
  for (size_t i = 0; i + what.size() <= text.size(); ++i) {
    if (!std::equal(what.begin(), what.end(), text.begin() + static_cast<long>(i))) continue;
    if (hit) return false;
    hit = i;
  }
  if (!hit) return false;
  const auto start = text.begin() + static_cast<long>(*hit);
  text.erase(start, start + static_cast<long>(what.size()));
  text.insert(text.begin() + static_cast<long>(*hit), with.begin(), with.end());
  return true;
}

// Takes the entry at `index` out of the list. An entry alone on its lines
// loses those lines; otherwise the list is written anew, one entry a line.
void removeItem(Lines& text, size_t index) {
  const auto block = programsBlock(text);
  if (!block) return;
  const std::vector<Item> items = itemsOf(text, *block);
  if (index >= items.size()) return;
  const Item& it = items[index];
  const bool shared = std::any_of(items.begin(), items.end(), [&](const Item& o) {
    return &o != &it && o.lastLine >= it.firstLine && o.firstLine <= it.lastLine;
  });
  if (!shared && it.firstLine > block->first) {
    text.erase(text.begin() + static_cast<long>(it.firstLine), text.begin() + static_cast<long>(it.lastLine) + 1);
    // The list now ends a line earlier: that line must not run on.
    if (it.lastLine == block->last && continued(text[it.firstLine - 1])) {
      std::string& end = text[it.firstLine - 1];
      if (end.back() == '\r') end.pop_back();
      end.pop_back();
    }
    return;
  }
  Lines list;
  std::vector<const Item*> rest;
  for (const Item& o : items)
    if (&o != &it) rest.push_back(&o);
  list.push_back(rest.empty() ? "programs:" : kListStart);
  for (size_t k = 0; k < rest.size(); ++k)
    list.push_back(kEntryIndent + rest[k]->text + " \\n" + (k + 1 < rest.size() ? "\\" : ""));
  text.erase(text.begin() + static_cast<long>(block->first), text.begin() + static_cast<long>(block->last) + 1);
  text.insert(text.begin() + static_cast<long>(block->first), list.begin(), list.end());
}

XScreenSaverChoice choiceOf(const Lines& text) {
  XScreenSaverChoice c;
  c.mode = resourceValue(text, "mode");
  c.selected = number(resourceValue(text, "selected"));
  const auto block = programsBlock(text);
  if (!block) return c;
  const std::vector<Item> items = itemsOf(text, *block);
  c.hacks = static_cast<int>(items.size());
  for (size_t i = 0; i < items.size() && !c.ours; ++i) {
    const Entry e = parseEntry(items[i].text);
    if (!runsLumadex(e.command)) continue;
    c.ours = static_cast<int>(i);
    c.oursDisabled = e.disabled;
    c.ourCommand = e.command;
  }
  return c;
}

int countOurs(const Lines& text) {
  const auto block = programsBlock(text);
  if (!block) return 0;
  int n = 0;
  for (const Item& it : itemsOf(text, *block)) n += runsLumadex(parseEntry(it.text).command) ? 1 : 0;
  return n;
}

}  // namespace

XScreenSaverChoice ReadXScreenSaverChoice(const std::string& settings) { return choiceOf(lines(settings)); }

std::string WithOurXScreenSaverHack(const std::string& settings, const std::string& command) {
  Lines text = lines(settings);
  const XScreenSaverChoice before = choiceOf(text);
  const int index = before.ours.value_or(0);
  if (!before.ours) {
    const std::string entry = kEntryIndent + std::string(kLabel) + " " + command + " \\n";
    const auto block = programsBlock(text);
    if (!block) {
      text.insert(text.begin(), {kListStart, entry});
    } else {
      // An entry on the "programs:" line itself moves to a line of its own.
      const std::string rest = trimmed(trimmedLeft(text[block->first]).substr(9));
      Lines replacement = {kListStart};
      if (rest.empty()) {
        replacement.push_back(entry);  // the list was empty: ours ends it
      } else {
        replacement.push_back(entry + "\\");
        if (rest != "\\") replacement.push_back(kEntryIndent + rest);
      }
      text.erase(text.begin() + static_cast<long>(block->first));
      text.insert(text.begin() + static_cast<long>(block->first), replacement.begin(), replacement.end());
    }
  }
  if (before.mode != "one") setResource(text, "mode", "one");
  if (before.selected != index || !before.ours) setResource(text, "selected", std::to_string(index));
  return joined(text);
}

std::string WithoutOurXScreenSaverHack(const std::string& settings, const std::optional<std::string>& before,
                                       const std::string& command) {
  Lines text = lines(settings);
  const Lines old = lines(before.value_or(""));
  const XScreenSaverChoice now = choiceOf(text);
  if (!now.ours) return settings;
  // An entry the user had listed before enable is theirs, and stays.
  const bool added = !choiceOf(old).ours;

  // The choice first: back to the user's own while ours is still chosen.
  if (now.runsOurs()) {
    restoreResource(text, old, "mode");
    restoreResource(text, old, "selected");
  } else if (added && now.selected && *now.selected > *now.ours) {
    setResource(text, "selected", std::to_string(*now.selected - 1));
  }
  if (!added) return joined(text);

  // The list: what enable wrote, where it still reads so, gets its old
  // lines back (the choice's lines are settled above).
  const int oursBefore = countOurs(text);
  const Lines enabled = lines(WithOurXScreenSaverHack(before.value_or(""), command));
  for (Hunk h : changes(old, enabled)) {
    auto choiceLine = [](const std::string& l) { return setsResource(l, "mode") || setsResource(l, "selected"); };
    h.from.erase(std::remove_if(h.from.begin(), h.from.end(), choiceLine), h.from.end());
    h.to.erase(std::remove_if(h.to.begin(), h.to.end(), choiceLine), h.to.end());
    replaceUnique(text, h.to, h.from);
  }
  // Our entry in another form (rewritten by the settings tool): the first
  // one of ours goes.
  const XScreenSaverChoice left = choiceOf(text);
  if (countOurs(text) == oursBefore && left.ours) removeItem(text, static_cast<size_t>(*left.ours));
  return joined(text);
}

}  // namespace lumadex::tool
