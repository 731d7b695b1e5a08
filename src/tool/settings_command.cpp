// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/settings_command.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/environment.h"
#include "platform/reg_format.h"
#include "tool/json_text.h"

namespace lumadex::tool {
namespace {

using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

// Printed to `out` for -h/--help with exit 0, and to `err` after a usage error with exit 2.
const char* kUsage =
    "usage: lumadex-tool settings [--section NAME | --key PATH] [--root user|machine] [--json] COMMAND\n"
    "  list                   every value of the key\n"
    "  get NAME               one value (exit status 1 when it is absent)\n"
    "  set NAME VALUE         writes a text value; with --dword a number\n"
    "  delete NAME            removes a value\n"
    "  import FILE.reg        merges a registry export (Windows or ours) into the per-user store\n"
    "  export                 prints the per-user store in the export format\n"
    "The key is the program's own section unless --section (another section of the\n"
    "program's application key) or --key (any key path, e.g. 'Control Panel\\Desktop') is given.\n";


// A value as text: strings up to their NUL, DWORDs in decimal, the rest in hex.
std::string valueText(const RegValue& v) {
  // A DWORD is decoded little-endian only when it holds exactly four bytes, e.g. bytes 2c 01 00 00
  // give 300; a DWORD of any other length falls through to the hex form.
  if (v.type == RegType::Dword && v.data.size() == 4) {
    std::uint32_t x = 0;
    for (int i = 0; i < 4; ++i) x |= static_cast<std::uint32_t>(v.data[static_cast<size_t>(i)]) << (8 * i);
    return std::to_string(x);
  }
  // Text stops at the first NUL byte, or takes all the data when there is none.
  if (v.type == RegType::Sz || v.type == RegType::ExpandSz)
    return std::string(v.data.begin(), std::find(v.data.begin(), v.data.end(), std::uint8_t{0}));
  // Each byte becomes two lowercase hex digits with no separator, so empty data gives an empty
  // string.
  std::string hex;
  // Two digits and the terminating NUL fit in four bytes.
  char buf[4];
  for (auto b : v.data) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    hex += buf;
  }
  return hex;
}

// These names appear only in the JSON output of list and get; any type not listed here prints as
// REG_OTHER.
const char* typeName(RegType t) {
  switch (t) {
    case RegType::Sz: return "REG_SZ";
    case RegType::ExpandSz: return "REG_EXPAND_SZ";
    case RegType::Dword: return "REG_DWORD";
    case RegType::MultiSz: return "REG_MULTI_SZ";
    case RegType::Binary: return "REG_BINARY";
    default: return "REG_OTHER";
  }
}

}  // namespace

int RunSettingsCommand(const std::vector<std::string>& args, const platform::Registry& reg, std::ostream& out,
                       std::ostream& err) {
  // Without options, every command works on the program's own settings section in the per-user
  // store.
  std::string key = platform::SectionKey(kAppName, kSettingsSection);
  RegRoot root = RegRoot::CurrentUser;
  bool json = false, dword = false;
  std::vector<std::string> rest;
  // Options may come anywhere among the words, and a later one overrides an earlier one. The
  // remaining words keep their order in `rest`, with the command first.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the following word by advancing `i`. At the end of the arguments it reports the
    // missing operand and returns null, and the caller exits with 2.
    auto next = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        err << "lumadex-tool settings: " << a << " needs " << what << "\n";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--section") {
      auto v = next("a section name");
      if (!v) return 2;
      key = platform::SectionKey(kAppName, *v);
    } else if (a == "--key") {
      auto v = next("a key path");
      if (!v) return 2;
      key = *v;
    } else if (a == "--root") {
      auto v = next("user or machine");
      if (!v) return 2;
      if (*v == "user") root = RegRoot::CurrentUser;
      else if (*v == "machine") root = RegRoot::LocalMachine;
      else {
        err << "lumadex-tool settings: --root takes user or machine, not '" << *v << "'\n";
        return 2;
      }
    } else if (a == "--json") {
      json = true;
    } else if (a == "--dword") {
      dword = true;
    } else if (a == "-h" || a == "--help") {
      out << kUsage;
      return 0;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      err << "lumadex-tool settings: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      rest.push_back(a);
    }
  }
  if (rest.empty()) {
    err << kUsage;
    return 2;
  }
  // --root chooses the store for list, get, set, delete and export; import always writes
  // `reg.currentUser` whatever --root says.
  platform::RegistryStore& store = reg.root(root);
  const std::string& cmd = rest[0];
  // Requires exactly `n` words after the command word.
  auto wantArgs = [&](size_t n) {
    if (rest.size() == n + 1) return true;
    err << "lumadex-tool settings " << cmd << ": expected " << n << " argument(s)\n" << kUsage;
    return false;
  };

  if (cmd == "list") {
    if (!wantArgs(0)) return 2;
    // A key that does not exist gives no lines, or "{}" with --json, and still exits 0.
    platform::RegTree tree = store.snapshot();
    auto k = tree.keys.find(key);
    if (json) out << "{";
    bool first = true;
    if (k != tree.keys.end()) {
      // The name printed is the one stored in the pair, not the map key `upper`; values come out
      // in the map's order.
      for (const auto& [upper, nv] : k->second.values) {
        if (json) {
          out << (first ? "" : ",") << JsonString(nv.first) << ":{\"type\":" << JsonString(typeName(nv.second.type))
              << ",\"value\":" << JsonString(valueText(nv.second)) << "}";
        } else {
          out << nv.first << "=" << valueText(nv.second) << "\n";
        }
        first = false;
      }
    }
    if (json) out << "}\n";
    // A damaged store still lists whatever could be read, and the exit status stays 0.
    if (store.health() == platform::StoreHealth::Damaged)
      err << "lumadex-tool settings: warning: the store could not be read whole\n";
    return 0;
  }
  if (cmd == "get") {
    if (!wantArgs(1)) return 2;
    platform::RegTree tree = store.snapshot();
    const RegValue* v = tree.find(key, rest[1]);
    // An absent value exits 1, not 2, so scripts can tell "not set" from bad usage.
    if (!v) {
      err << "lumadex-tool settings: no value '" << rest[1] << "' under " << key << "\n";
      return 1;
    }
    if (json) out << "{\"name\":" << JsonString(rest[1]) << ",\"type\":" << JsonString(typeName(v->type))
                  << ",\"value\":" << JsonString(valueText(*v)) << "}\n";
    else out << valueText(*v) << "\n";
    return 0;
  }
  if (cmd == "set") {
    if (!wantArgs(2)) return 2;
    // The value is stored as text unless --dword replaces it below.
    RegValue v = RegValue::fromString(rest[2]);
    if (dword) {
      char* end = nullptr;
      // Base 0 accepts decimal, 0x hex and leading-zero octal, e.g. "0x10" gives 16. A leading '-'
      // is rejected explicitly because strtoull would wrap "-1" to a large value, and `*end`
      // rejects trailing text such as "12abc".
      unsigned long long n = std::strtoull(rest[2].c_str(), &end, 0);
      if (rest[2].empty() || *end != '\0' || n > 0xFFFFFFFFull || rest[2][0] == '-') {
        err << "lumadex-tool settings: '" << rest[2] << "' is not a number from 0 to 4294967295\n";
        return 2;
      }
      v = RegValue::fromDword(static_cast<std::uint32_t>(n));
    }
    // The key path and value name are checked before any write, so a name that cannot be stored
    // exits 2 and leaves the store unchanged.
    if (!platform::RepresentableKeyPath(key)) {
      err << "lumadex-tool settings: the key path " << JsonString(key)
          << " cannot be stored (no control characters, no blank at either end)\n";
      return 2;
    }
    if (!platform::RepresentableValueName(rest[1])) {
      err << "lumadex-tool settings: the value name " << JsonString(rest[1])
          << " cannot be stored (it holds a control character such as a line break)\n";
      return 2;
    }
    if (!store.setValue(key, rest[1], v)) {
      err << "lumadex-tool settings: the store could not be written\n";
      return 1;
    }
    return 0;
  }
  if (cmd == "delete") {
    if (!wantArgs(1)) return 2;
    if (!store.deleteValue(key, rest[1])) {
      err << "lumadex-tool settings: the store could not be written\n";
      return 1;
    }
    return 0;
  }
  if (cmd == "import") {
    if (!wantArgs(1)) return 2;
    std::ifstream in(rest[1], std::ios::binary);
    if (!in) {
      err << "lumadex-tool settings: cannot open " << rest[1] << "\n";
      return 1;
    }
    // Reads the whole file as raw bytes.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    platform::ParsedRegFile parsed = platform::ParseRegFile(bytes);
    // Parsing is all or nothing: on any bad line nothing is merged, and that line's number is
    // reported.
    if (!parsed.intact) {
      err << "lumadex-tool settings: " << rest[1] << " line " << parsed.badLine
          << " is not in the registry export format; nothing was imported\n";
      return 1;
    }
    size_t count = 0;
    // The reported count covers only the values merged under the per-user root; removals are not
    // counted.
    auto it = parsed.roots.find(platform::kCurrentUserRoot);
    if (it != parsed.roots.end()) {
      for (const auto& [k, kv] : it->second.keys) count += kv.values.size();
      if (!reg.currentUser.merge(it->second)) {
        err << "lumadex-tool settings: the store could not be written\n";
        return 1;
      }
    }
    // Removals listed in the file run after the merge, and their results are not checked.
    for (const auto& [k, v] : parsed.removedValues[platform::kCurrentUserRoot]) reg.currentUser.deleteValue(k, v);
    // Trees under any other root are skipped with a message on `err`, but the exit status stays 0.
    for (const auto& [r, tree] : parsed.roots)
      if (r != platform::kCurrentUserRoot)
        err << "lumadex-tool settings: values under " << r << " were not imported (only " << platform::kCurrentUserRoot
            << " is)\n";
    out << "imported " << count << " value(s)\n";
    return 0;
  }
  if (cmd == "export") {
    if (!wantArgs(0)) return 2;
    // The root named in the export text follows --root, matching the store that was read.
    out << platform::FormatRegFile(store.snapshot(), root == RegRoot::CurrentUser ? platform::kCurrentUserRoot
                                                                                  : platform::kLocalMachineRoot);
    return 0;
  }
  // Reached only when no command above matched.
  err << "lumadex-tool settings: unknown command '" << cmd << "'\n" << kUsage;
  return 2;
}

}  // namespace lumadex::tool
