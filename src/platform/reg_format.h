// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The registry editor's export format ("Windows Registry Editor Version
// 5.00", or the older "REGEDIT4"), read and written. Exports made on Windows
// are UTF-16 with a byte-order mark; ours are UTF-8. Both are read.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace lumadex::platform {

inline constexpr const char* kCurrentUserRoot = "HKEY_CURRENT_USER";
inline constexpr const char* kLocalMachineRoot = "HKEY_LOCAL_MACHINE";

struct ParsedRegFile {
  // Trees by root name in upper case ("HKEY_CURRENT_USER", ...).
  std::map<std::string, RegTree> roots;
  // Keys removed with "[-KEY]" lines, by root, for imports.
  std::map<std::string, std::vector<std::string>> removedKeys;
  // Values removed with "name"=- lines, by root: (key, name).
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> removedValues;
  // False when a line could not be understood; such lines are skipped and
  // everything else is read.
  bool intact = true;
  // 1-based line of the first line not understood (0 when intact).
  int badLine = 0;
  // The text of every line that was set aside: lines not understood, and
  // values that followed a key line not understood.
  std::vector<std::string> lostLines;
};

ParsedRegFile ParseRegFile(std::string_view bytes);

// Whether a value name or a key path can be written so that it reads back the
// same: neither may hold control characters (a line break would end the
// line), and a key path may not start or end with a blank.
bool RepresentableValueName(std::string_view name);
bool RepresentableKeyPath(std::string_view path);

// The text of one root's tree in the export format, keys in sorted order.
std::string FormatRegFile(const RegTree& tree, std::string_view rootName);

}  // namespace lumadex::platform
