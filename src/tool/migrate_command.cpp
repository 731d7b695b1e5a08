// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/migrate_command.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include <unistd.h>

#include "common/text.h"
#include "platform/dialogs.h"
#include "platform/reg_format.h"
#include "queue/chooser.h"
#include "queue/context.h"
#include "queue/layout.h"
#include "queue/lifecycle.h"
#include "queue/record_file.h"
#include "queue/record_io.h"
#include "queue/windows_paths.h"
#include "tool/json_text.h"

namespace lumadex::tool {

namespace q = lumadex::queue;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: lumadex-tool migrate [OPTIONS] QUEUE...\n"
    "  Brings queues (.qu2, or old .que) and settings made on Windows over to this\n"
    "  machine: every Windows path they hold is mapped to a local one.\n"
    "  --map 'WINDOWS=LOCAL'   a Windows folder and the local folder that holds its\n"
    "                          files now; several allowed, the longest match wins\n"
    "                          (e.g. --map 'C:\\My Pictures=~/Pictures')\n"
    "  --settings FILE.reg     a settings export of the Windows program to import\n"
    "  --out DIR               where the migrated queues go (default: beside each\n"
    "                          queue, as NAME-migrated.qu2)\n"
    "  --in-place              rewrite the queues themselves, keeping NAME.bak-TIME\n"
    "  --codepage CP           how the Windows program stored names: 1252 (default),\n"
    "                          latin1 or utf-8\n"
    "  --dry-run               report only; write nothing\n"
    "  --json                  the report as JSON\n"
    "  Exit status: 0 nothing missing, 1 some pictures or sounds missing, 2 bad input.\n";

struct Options {
  std::vector<q::FolderMap> maps;
  std::string settingsFile;
  std::string outDir;
  bool inPlace = false;
  bool dryRun = false;
  bool json = false;
  q::CodePage codePage = q::CodePage::Windows1252;
  std::vector<std::string> queues;
};

// One path of the report: where it was and what became of it.
struct Item {
  int position = 0;  // 0 for header folders and settings
  std::string what;  // "picture", "sound", a field or setting name
  std::string from;
  q::MappedPath to;
};

struct QueueReport {
  std::string source;
  std::string written;  // empty in a dry run
  int entries = 0, found = 0, soundsFound = 0, sounds = 0;
  std::vector<Item> problems;  // every path not found
  std::string error;           // the queue could not be migrated at all
};

std::string homeDir() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/";
}

std::string absolute(const std::string& p) {
  std::error_code ec;
  auto a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal().string();
}

bool found(q::MapStatus s) { return s == q::MapStatus::Found || s == q::MapStatus::NotWindows; }
// Whether a mapping result is worth writing: the path is this machine's,
// even if the file has not been copied there yet.
bool writable(q::MapStatus s) { return s == q::MapStatus::Found || s == q::MapStatus::Missing; }

// Where a queue's migrated copy goes.
std::string targetOf(const Options& o, const std::string& source) {
  const fs::path src(source);
  const std::string base = src.stem().string();
  if (o.inPlace && upperAscii(src.extension().string()) == ".QU2") return source;
  if (!o.outDir.empty()) return (fs::path(o.outDir) / (base + ".qu2")).string();
  return (src.parent_path() / (base + "-migrated.qu2")).string();
}

class Migration {
 public:
  Migration(Options o, const platform::Registry& reg, std::ostream& out, std::ostream& err)
      : opt_(std::move(o)), reg_(reg), out_(out), err_(err) {}

  int run() {
    std::vector<QueueReport> reports;
    for (const std::string& queue : opt_.queues) reports.push_back(migrateQueue(absolute(queue)));
    std::vector<Item> settings;
    bool settingsFailed = false;
    if (!opt_.settingsFile.empty()) settingsFailed = !migrateSettings(reports, settings);
    print(reports, settings);
    bool missing = false, failed = settingsFailed;
    for (const auto& r : reports) {
      failed = failed || !r.error.empty();
      missing = missing || !r.problems.empty();
    }
    for (const auto& s : settings) missing = missing || !found(s.to.status);
    return failed ? 2 : missing ? 1 : 0;
  }

 private:
  q::MappedPath map(const std::string& stored, size_t width) const {
    return q::MapWindowsPath(q::ToUtf8(trimBlanks(stored), opt_.codePage), opt_.maps, width);
  }

  // Converts an old-layout queue into `target`, as the program does, with
  // its questions answered for the user.
  static bool convertOld(const std::string& source, const std::string& target) {
    platform::ScriptedDialogs boxes;
    boxes.answers = {platform::Answer::Yes};
    q::ScriptedQueueFileChooser chooser;
    chooser.answers = {target};
    Environment env;
    env.queueFilePath = target;
    q::QueueState state;
    q::QueueContext ctx{env, state, boxes, &chooser, {}, nullptr, {}, {}};
    return q::ConvertOldQueue(ctx, source).has_value();
  }

  // Makes the file the migration writes into: a copy of a new-layout queue,
  // or the conversion of an old one. Empty with `why` set on failure.
  std::string prepareTarget(const std::string& source, const std::string& signature, std::string& why) {
    const std::string target = targetOf(opt_, source);
    if (signature == "QUE") {
      if (fs::exists(target)) return why = target + " already exists", "";
      if (!convertOld(source, target)) return why = "the old queue could not be converted", "";
      return target;
    }
    std::error_code ec;
    if (target == source) {
      const std::string backup = source + ".bak-" + std::to_string(std::time(nullptr));
      fs::copy_file(source, backup, fs::copy_options::none, ec);
      if (ec) return why = "cannot keep a backup as " + backup + ": " + ec.message(), "";
      return target;
    }
    if (fs::exists(target)) return why = target + " already exists", "";
    fs::copy_file(source, target, fs::copy_options::none, ec);
    if (ec) return why = "cannot write " + target + ": " + ec.message(), "";
    return target;
  }

  QueueReport migrateQueue(const std::string& source) {
    QueueReport r;
    r.source = source;
    int err = 0;
    auto signature = q::ReadSignature(source, &err);
    if (!signature) return r.error = "cannot read " + source, r;
    if (*signature != "QU2" && *signature != "QUE") return r.error = source + " is not a queue file", r;

    // A dry run reads the source (an old one through a scratch conversion).
    std::string file = source;
    std::string scratch;
    if (opt_.dryRun && *signature == "QUE") {
      scratch = (fs::temp_directory_path() / ("lumadex-migrate-" + std::to_string(::getpid()) + ".qu2")).string();
      fs::remove(scratch);
      if (!convertOld(source, scratch)) return r.error = "the old queue could not be converted", r;
      file = scratch;
    } else if (!opt_.dryRun) {
      std::string why;
      file = prepareTarget(source, *signature, why);
      if (file.empty()) return r.error = why, r;
      r.written = file;
    }

    q::HeaderRead read = q::ReadHeaderChecked(file);
    if (!read.header) {
      r.error = "cannot read the queue in " + file;
    } else {
      migrateEntries(file, *read.header, r);
      migrateFolders(file, *read.header, r);
    }
    if (!scratch.empty()) fs::remove(scratch);
    return r;
  }

  void migrateEntries(const std::string& file, const q::QueueHeader& h, QueueReport& r) {
    for (int p = 1; p <= h.count && p <= q::kMaxEntries; ++p) {
      const int slot = q::SlotOf(h, p);
      auto e = q::ReadEntryRecord(file, slot);
      if (!e) {
        r.problems.push_back({p, "picture", "", {q::MapStatus::Missing, "(the entry cannot be read)", {}}});
        continue;
      }
      ++r.entries;
      const std::string oldPath = trimBlanks(e->path);
      const q::MappedPath picture = map(e->path, q::layout::kPathWidth);
      if (found(picture.status)) ++r.found;
      else r.problems.push_back({p, "picture", oldPath, picture});

      const std::string oldSound = trimBlanks(e->soundFile);
      std::optional<q::MappedPath> sound;
      if (!oldSound.empty()) {
        ++r.sounds;
        sound = map(e->soundFile, q::layout::kPathWidth);
        if (found(sound->status)) ++r.soundsFound;
        else r.problems.push_back({p, "sound", oldSound, *sound});
      }
      if (opt_.dryRun) continue;
      const bool newPicture = writable(picture.status);
      const bool newSound = sound && writable(sound->status);
      if (!newPicture && !newSound) continue;
      // Only the two paths change, under the entry's lock.
      q::EditEntry(file, slot, [&](q::QueueEntry& x) {
        if (newPicture) x.path = picture.path;
        if (newSound) x.soundFile = sound->path;
        return true;
      });
    }
  }

  // The header's folders; the entries' edits leave them as `h` read them.
  void migrateFolders(const std::string& file, const q::QueueHeader& h, QueueReport& r) {
    struct Folder {
      const char* name;
      std::string stored;
      bool trailingSlash;
    };
    const Folder folders[] = {{"RelinkFolder", h.relinkFolder, false}, {"ImageFolder", h.imageFolder, true}};
    std::map<std::string, std::string> mapped;
    for (const Folder& f : folders) {
      if (trimBlanks(f.stored).empty()) continue;
      q::MappedPath m = map(f.stored, q::layout::kFolderWidth - (f.trailingSlash ? 1 : 0));
      if (m.status == q::MapStatus::NotWindows) continue;
      if (!found(m.status)) r.problems.push_back({0, f.name, trimBlanks(f.stored), m});
      if (writable(m.status)) mapped[f.name] = m.path + (f.trailingSlash ? "/" : "");
    }
    if (opt_.dryRun || mapped.empty()) return;
    q::QueueState state;
    q::EditHeader(state, file, [&](q::QueueHeader& x, q::RecordFile&) {
      if (mapped.count("RelinkFolder")) x.relinkFolder = mapped["RelinkFolder"];
      if (mapped.count("ImageFolder")) x.imageFolder = mapped["ImageFolder"];
      return true;
    });
  }

  // The queue the imported "QueueName" should name now: the migrated copy of
  // the queue it names, found by its mapped path, else by its file name.
  std::optional<std::string> migratedQueueFor(const std::string& windowsName, const std::vector<QueueReport>& reports) {
    const q::MappedPath m = map(windowsName, 0);
    for (const auto& r : reports) {
      std::error_code ec;
      if (!r.error.empty()) continue;
      if (writable(m.status) && fs::equivalent(m.path, r.source, ec)) return r.written.empty() ? r.source : r.written;
    }
    std::string base = windowsName;
    std::replace(base.begin(), base.end(), '\\', '/');
    const std::string stem = upperAscii(fs::path(base).stem().string());
    std::optional<std::string> hit;
    for (const auto& r : reports) {
      if (!r.error.empty() || upperAscii(fs::path(r.source).stem().string()) != stem) continue;
      if (hit) return std::nullopt;  // two queues of that name: not guessed
      hit = r.written.empty() ? r.source : r.written;
    }
    return hit;
  }

  bool migrateSettings(const std::vector<QueueReport>& reports, std::vector<Item>& items) {
    std::ifstream in(opt_.settingsFile, std::ios::binary);
    if (!in) {
      err_ << "lumadex-tool migrate: cannot open " << opt_.settingsFile << "\n";
      return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    platform::ParsedRegFile parsed = platform::ParseRegFile(bytes);
    if (!parsed.intact) {
      err_ << "lumadex-tool migrate: " << opt_.settingsFile << " line " << parsed.badLine
           << " is not in the registry export format; nothing was imported\n";
      return false;
    }
    auto it = parsed.roots.find(platform::kCurrentUserRoot);
    if (it == parsed.roots.end()) return true;
    platform::RegTree tree = it->second;
    struct Setting {
      const char* section;
      const char* name;
      size_t width;  // 0: no limit
    };
    const Setting paths[] = {{"Lumadex32", "QueueName", 0},      {"Lumadex32", "SoundPath", 0},
                             {"Lumadex32", "DefaultSoundFile", 0}, {"Lumadex32", "TempDirectory", 0},
                             {"Ostrel32", "QueueName", 0},       {"Rstv32", "ProgramPath", 0}};
    for (const Setting& s : paths) {
      const std::string key = platform::SectionKey("Halvoran", s.section);
      const platform::RegValue* v = tree.find(key, s.name);
      if (!v) continue;
      const std::string stored(v->data.begin(), std::find(v->data.begin(), v->data.end(), 0));
      Item item{0, std::string(s.section) + "/" + s.name, stored, map(stored, s.width)};
      if (std::string(s.name) == "QueueName") {
        if (auto queue = migratedQueueFor(stored, reports)) item.to = {q::MapStatus::Found, *queue, {}};
      }
      if (item.to.status == q::MapStatus::NotWindows) continue;
      if (writable(item.to.status) || item.to.status == q::MapStatus::Found)
        tree.set(key, s.name, platform::RegValue::fromString(item.to.path));
      items.push_back(item);
    }
    if (opt_.dryRun) return true;
    if (!reg_.currentUser.merge(tree)) {
      err_ << "lumadex-tool migrate: the settings store could not be written\n";
      return false;
    }
    return true;
  }

  void print(const std::vector<QueueReport>& reports, const std::vector<Item>& settings) {
    auto itemJson = [](const Item& i) {
      std::string s = "{";
      if (i.position) s += "\"position\":" + std::to_string(i.position) + ",";
      s += "\"what\":" + JsonString(i.what) + ",\"from\":" + JsonString(i.from) + ",\"status\":" +
           JsonString(q::MapStatusName(i.to.status)) + ",\"to\":" + JsonString(i.to.path);
      if (!i.to.candidates.empty()) {
        s += ",\"candidates\":[";
        for (size_t k = 0; k < i.to.candidates.size(); ++k) s += (k ? "," : "") + JsonString(i.to.candidates[k]);
        s += "]";
      }
      return s + "}";
    };
    if (opt_.json) {
      std::string s = "{\"dryRun\":" + std::string(opt_.dryRun ? "true" : "false") + ",\"queues\":[";
      for (size_t k = 0; k < reports.size(); ++k) {
        const QueueReport& r = reports[k];
        s += (k ? "," : "") + std::string("{\"queue\":") + JsonString(r.source);
        if (!r.error.empty()) s += ",\"error\":" + JsonString(r.error);
        if (!r.written.empty()) s += ",\"written\":" + JsonString(r.written);
        s += ",\"entries\":" + std::to_string(r.entries) + ",\"found\":" + std::to_string(r.found) +
             ",\"missing\":" + std::to_string(r.entries - r.found) + ",\"sounds\":" + std::to_string(r.sounds) +
             ",\"soundsFound\":" + std::to_string(r.soundsFound) + ",\"problems\":[";
        for (size_t i = 0; i < r.problems.size(); ++i) s += (i ? "," : "") + itemJson(r.problems[i]);
        s += "]}";
      }
      s += "],\"settings\":[";
      for (size_t i = 0; i < settings.size(); ++i) s += (i ? "," : "") + itemJson(settings[i]);
      out_ << s << "]}\n";
      return;
    }
    for (const QueueReport& r : reports) {
      out_ << r.source << "\n";
      if (!r.error.empty()) {
        out_ << "  not migrated: " << r.error << "\n";
        continue;
      }
      if (!r.written.empty()) out_ << "  written to " << r.written << "\n";
      out_ << "  pictures: " << r.entries << ", found " << r.found << ", missing " << (r.entries - r.found) << "\n";
      if (r.sounds) out_ << "  sounds: " << r.sounds << ", found " << r.soundsFound << "\n";
      for (const Item& i : r.problems) {
        out_ << "  " << (i.position ? "#" + std::to_string(i.position) + " " : "") << i.what << " "
             << q::MapStatusName(i.to.status) << ": " << i.from;
        if (i.to.status != q::MapStatus::Unmapped) out_ << " -> " << i.to.path;
        for (const auto& c : i.to.candidates) out_ << "\n      could be " << c;
        out_ << "\n";
      }
    }
    for (const Item& i : settings)
      out_ << "setting " << i.what << ": " << q::MapStatusName(i.to.status) << ": " << i.from << " -> " << i.to.path
           << "\n";
    if (opt_.dryRun) out_ << "(dry run: nothing was written)\n";
  }

  Options opt_;
  const platform::Registry& reg_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

int RunMigrateCommand(const std::vector<std::string>& args, const platform::Registry& registry, std::ostream& out,
                      std::ostream& err) {
  Options o;
  // "--name=value" or "--name value".
  auto value = [&](size_t& i, const std::string& a) -> std::optional<std::string> {
    const size_t eq = a.find('=');
    if (eq != std::string::npos) return a.substr(eq + 1);
    if (i + 1 >= args.size()) return std::nullopt;
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto is = [&](const char* name) { return a == name || a.rfind(std::string(name) + "=", 0) == 0; };
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    } else if (is("--map")) {
      auto v = value(i, a);
      auto m = v ? q::ParseFolderMap(*v, homeDir()) : std::nullopt;
      if (!m) {
        err << "lumadex-tool migrate: --map wants 'WINDOWS=LOCAL' with a drive or \\\\server\\share on the left "
               "and an absolute folder on the right\n";
        return 2;
      }
      o.maps.push_back(*m);
    } else if (is("--settings") || is("--out") || is("--codepage")) {
      auto v = value(i, a);
      if (!v || v->empty()) {
        err << "lumadex-tool migrate: " << a << " needs a value\n";
        return 2;
      }
      if (is("--settings")) o.settingsFile = *v;
      else if (is("--out")) o.outDir = absolute(*v);
      else if (auto cp = q::CodePageByName(*v)) o.codePage = *cp;
      else {
        err << "lumadex-tool migrate: unknown code page '" << *v << "' (1252, latin1 or utf-8)\n";
        return 2;
      }
    } else if (a == "--in-place") {
      o.inPlace = true;
    } else if (a == "--dry-run") {
      o.dryRun = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a.rfind("--", 0) == 0) {
      err << "lumadex-tool migrate: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      o.queues.push_back(a);
    }
  }
  if (o.queues.empty() && o.settingsFile.empty()) {
    err << kUsage;
    return 2;
  }
  if (o.maps.empty()) {
    err << "lumadex-tool migrate: give at least one --map 'WINDOWS=LOCAL'\n";
    return 2;
  }
  if (o.inPlace && !o.outDir.empty()) {
    err << "lumadex-tool migrate: --in-place and --out exclude each other\n";
    return 2;
  }
  if (!o.outDir.empty() && !fs::is_directory(o.outDir)) {
    err << "lumadex-tool migrate: " << o.outDir << " is not a folder\n";
    return 2;
  }
  return Migration(std::move(o), registry, out, err).run();
}

}  // namespace lumadex::tool
