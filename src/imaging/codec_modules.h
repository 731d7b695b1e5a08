// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Finding and opening the codec modules (codec_module.h). Each module is
// opened at most once per process, by the first caller that needs it;
// later callers, on any thread, get the same table or the same refusal.
// A module that is absent, cannot be opened, or was built for another
// version of the program is refused and never retried.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/codec_module.h"

namespace lumadex::imaging {

enum class CodecModuleId { kTiff, kWebp, kAvif, kHeif, kJxl, kColour };

// Every module, in the order of CodecModuleId.
std::span<const CodecModuleId> AllCodecModules();

// The module's short name, "tiff" ... "colour".
const char* CodecModuleName(CodecModuleId id);

// The decoder module of a format, by the format's short name ("avif");
// nothing for a format the program decodes itself.
std::optional<CodecModuleId> CodecModuleOfFormat(std::string_view name);

// The folder the modules are read from: $LUMADEX32_MODULE_DIR when set;
// else the installed folder beside the program (<prefix>/lib/lumadex32/modules
// for a program in <prefix>/bin) when it exists; else the build tree's.
std::string CodecModuleFolder();

// The module's file name, e.g. "liblumadex-codec-tiff.so".
std::string CodecModuleFileName(CodecModuleId id);

// The module's table, opening the module on the first call; null when the
// module is refused.
const CodecModuleTable* LoadCodecModule(CodecModuleId id);

struct CodecModuleStatus {
  std::string name;
  std::string path;
  bool loaded = false;
  std::string problem;  // why it was refused; empty when loaded
};

// What became of the module, opening it if no one has yet.
CodecModuleStatus CodecModuleState(CodecModuleId id);

}  // namespace lumadex::imaging
