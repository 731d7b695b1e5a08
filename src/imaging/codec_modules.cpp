// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/codec_modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#ifndef LUMADEX_BUILD_MODULE_DIR
#define LUMADEX_BUILD_MODULE_DIR ""
#endif
#ifndef LUMADEX_INSTALL_MODULE_DIR
#define LUMADEX_INSTALL_MODULE_DIR "lib/lumadex32/modules"
#endif

namespace lumadex::imaging {
namespace {

constexpr std::array kIds{CodecModuleId::kTiff, CodecModuleId::kWebp, CodecModuleId::kAvif,
                          CodecModuleId::kHeif, CodecModuleId::kJxl,  CodecModuleId::kColour};
constexpr std::array<const char*, kIds.size()> kNames{"tiff", "webp", "avif", "heif", "jxl", "colour"};

struct Slot {
  std::once_flag once;
  const CodecModuleTable* table = nullptr;
  std::string path;
  std::string problem;
};

std::array<Slot, kIds.size()>& Slots() {
  static std::array<Slot, kIds.size()> slots;
  return slots;
}

std::string ProgramFolder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  const std::string p(buf, static_cast<std::size_t>(n));
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The table is accepted only when it is the kind this id names and was
// laid out by a build of this version.
const char* Refusal(const CodecModuleTable* t, CodecModuleId id) {
  if (!t) return "its entry gave no table";
  if (t->abi != kCodecModuleAbi || t->size != sizeof(CodecModuleTable) ||
      t->layout != CodecLayoutKey())
    return "built for another version of the program";
  if (!t->name || std::strcmp(t->name, CodecModuleName(id)) != 0) return "it is another module";
  if (id == CodecModuleId::kColour) {
    const ColourFunctions* c = t->colour;
    if (!c || !c->fromIcc || !c->fromGamma || !c->apply || !c->release || !c->convertIcc ||
        !c->convertCoded)
      return "its table is incomplete";
  } else if (!t->decoder || !t->decoder->info || !t->decoder->decode) {
    return "its table is incomplete";
  }
  return nullptr;
}

void Open(CodecModuleId id, Slot& s) {
  s.path = CodecModuleFolder() + "/" + CodecModuleFileName(id);
  // Local: a module's symbols never stand in for the program's or another
  // module's. Now: an unresolved symbol refuses the module here, not in
  // the middle of a decode.
  void* handle = ::dlopen(s.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    s.problem = why ? why : "it cannot be opened";
    // The loader's message starts with the path, which the status names.
    if (s.problem.rfind(s.path + ": ", 0) == 0) s.problem.erase(0, s.path.size() + 2);
    return;
  }
  auto entry = reinterpret_cast<CodecModuleEntryFunction>(::dlsym(handle, kCodecModuleEntry));
  const CodecModuleTable* table = entry ? entry() : nullptr;
  const char* refusal = entry ? Refusal(table, id) : "it has no entry table";
  if (refusal) {
    s.problem = refusal;
    ::dlclose(handle);
    return;
  }
  // The module stays open for the life of the process: pictures and
  // colour conversions it made may still be in use.
  s.table = table;
}

Slot& Opened(CodecModuleId id) {
  Slot& s = Slots()[static_cast<std::size_t>(id)];
  std::call_once(s.once, [&] { Open(id, s); });
  return s;
}

}  // namespace

std::span<const CodecModuleId> AllCodecModules() { return kIds; }

const char* CodecModuleName(CodecModuleId id) { return kNames[static_cast<std::size_t>(id)]; }

std::optional<CodecModuleId> CodecModuleOfFormat(std::string_view name) {
  for (CodecModuleId id : kIds)
    if (id != CodecModuleId::kColour && name == CodecModuleName(id)) return id;
  return std::nullopt;
}

std::string CodecModuleFileName(CodecModuleId id) {
  return std::string("liblumadex-codec-") + CodecModuleName(id) + ".so";
}

std::string CodecModuleFolder() {
  const char* env = std::getenv("LUMADEX32_MODULE_DIR");
  if (env && *env) return env;
  const std::string installed =
      std::filesystem::path(ProgramFolder() + "/../" + LUMADEX_INSTALL_MODULE_DIR).lexically_normal();
  if (IsFolder(installed)) return installed;
  return LUMADEX_BUILD_MODULE_DIR;
}

const CodecModuleTable* LoadCodecModule(CodecModuleId id) { return Opened(id).table; }

CodecModuleStatus CodecModuleState(CodecModuleId id) {
  const Slot& s = Opened(id);
  return CodecModuleStatus{CodecModuleName(id), s.path, s.table != nullptr, s.problem};
}

}  // namespace lumadex::imaging
