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

// Printed to `out` for --help, and to `err` when neither a queue nor --settings is given or an
// option is unknown.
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

// Filled in by RunMigrateCommand from the words of the command line, then moved into Migration.
struct Options {
  // At least one is required; RunMigrateCommand refuses an empty list.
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
  // Otherwise the entry's 1-based position in queue order.
  int position = 0;  // 0 for header folders and settings
  std::string what;  // "picture", "sound", a field or setting name
  std::string from;
  // The mapping result: its status, the local path, and any candidate paths that were listed.
  q::MappedPath to;
};

// Created by plan, filled in by migrateQueue, and read by print and migratedQueueFor. A non-empty
// `error` on any report before writing stops the whole run.
struct QueueReport {
  std::string source;
  std::string signature;  // "QU2", or "QUE" for the old layout
  std::string target;     // the file the migration writes
  bool update = false;    // the target is the copy an earlier run made: brought up to date
  bool done = false;      // the run went through this queue
  std::string written;    // empty in a dry run
  // `entries` counts readable entries only, and `sounds` counts entries with a non-blank sound
  // file. The report's "missing" is entries minus found.
  int entries = 0, found = 0, soundsFound = 0, sounds = 0;
  std::vector<Item> problems;  // every path not found
  std::string error;           // the queue could not be migrated at all
};

// The settings of an export that belong to the program, and what else the
// export held.
struct SettingsImport {
  // Holds only current-user keys of the kOwnSections sections. Paths in it are rewritten by
  // migrateSettings before being merged.
  platform::RegTree tree;
  std::vector<std::string> leftAlone;  // keys of other programs, by full name
};

// The sections of the settings store that the program reads: its own, the
// companion's and the image editor's.
constexpr const char* kOwnSections[] = {"Lumadex32", "Ostrel32", "Rstv32"};

// The home folder that --map uses for its local side; "/" when HOME is unset or empty.
std::string homeDir() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/";
}

// On failure the input comes back unchanged. Otherwise "." and ".." are resolved by text, so
// "q/../a.qu2" run from /w gives "/w/a.qu2".
std::string absolute(const std::string& p) {
  std::error_code ec;
  auto a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal().string();
}

// A path that is already not a Windows path needs nothing, so it counts as found.
bool found(q::MapStatus s) { return s == q::MapStatus::Found || s == q::MapStatus::NotWindows; }
// Whether a mapping result replaces the stored path. A path not found
// (missing or ambiguous alike) keeps its Windows form, so that a later run
// of the migration, or a relink of its Windows folder, still knows it.
bool rewrite(q::MapStatus s) { return s == q::MapStatus::Found; }

// Where a queue's migrated copy goes.
std::string targetOf(const Options& o, const std::string& source) {
  const fs::path src(source);
  const std::string base = src.stem().string();
  // Only a .qu2 (in any case) is rewritten in place. An old /a/Show.que given --in-place still
  // goes to /a/Show-migrated.qu2, because it has to be converted to the new layout.
  if (o.inPlace && upperAscii(src.extension().string()) == ".QU2") return source;
  if (!o.outDir.empty()) return (fs::path(o.outDir) / (base + ".qu2")).string();
  return (src.parent_path() / (base + "-migrated.qu2")).string();
}

// The picture paths of a queue in queue order; nothing when it cannot be read.
std::optional<std::vector<std::string>> picturePaths(const std::string& file) {
  // Only the new layout is read; callers convert old queues to a scratch file first.
  auto h = q::ReadHeaderRecord(file);
  if (!h || h->signature != "QU2") return std::nullopt;
  std::vector<std::string> paths;
  // Reads no more than kMaxEntries positions, even when the header's count is larger.
  for (int p = 1; p <= h->count && p <= q::kMaxEntries; ++p) {
    auto e = q::ReadEntryRecord(file, q::SlotOf(*h, p));
    if (!e) return std::nullopt;
    // Trimmed, so stored padding does not make two equal paths differ.
    paths.push_back(trimBlanks(e->path));
  }
  return paths;
}

// Plans every queue first, then writes them and finally the settings. It holds the registry and
// streams only by reference, so they must outlive run().
class Migration {
 public:
  Migration(Options o, const platform::Registry& reg, std::ostream& out, std::ostream& err)
      : opt_(std::move(o)), reg_(reg), out_(out), err_(err) {}

  // Everything is checked before anything is written: a run that cannot
  // migrate a queue, or cannot read the export, writes nothing at all.
  int run() {
    // The export is read before any queue, so a bad export stops the run before anything is
    // planned.
    std::optional<SettingsImport> import;
    if (!opt_.settingsFile.empty()) {
      import = readSettings();
      if (!import) return 2;
    }
    std::vector<QueueReport> reports;
    for (const std::string& queue : opt_.queues) reports.push_back(plan(absolute(queue)));
    // If any queue is refused, migrateQueue never runs. Every report then prints as "not written".
    const bool refused = std::any_of(reports.begin(), reports.end(), [](const QueueReport& r) { return !r.error.empty(); });
    std::vector<Item> settings;
    std::string settingsNote;
    if (refused) {
      settingsNote = "nothing was written: a queue could not be migrated";
    } else {
      // Each queue is written in turn. A write failure in one queue does not stop the others.
      for (QueueReport& r : reports) migrateQueue(r);
      const bool failed = std::any_of(reports.begin(), reports.end(), [](const QueueReport& r) { return !r.error.empty(); });
      // Settings are imported only after every queue was written, so an imported QueueName never
      // points at a copy that failed.
      if (import && failed) settingsNote = "the settings were not imported: a queue could not be written";
      else if (import && !migrateSettings(*import, reports, settings)) return 2;
    }
    print(reports, settings, import ? import->leftAlone : std::vector<std::string>{}, settingsNote);
    bool missing = false, failed = false;
    for (const auto& r : reports) {
      failed = failed || !r.error.empty();
      missing = missing || !r.problems.empty();
    }
    // Settings whose path was not found make the exit status 1, just as missing pictures do.
    for (const auto& s : settings) missing = missing || !found(s.to.status);
    // A failure (2) takes precedence over missing paths (1).
    return failed ? 2 : missing ? 1 : 0;
  }

 private:
  // `width` is the width of the stored field (kPathWidth, kFolderWidth); settings pass 0, meaning
  // no limit. The name is trimmed and converted from the chosen code page before it is mapped.
  q::MappedPath map(const std::string& stored, size_t width) const {
    return q::MapWindowsPath(text(stored), opt_.maps, width);
  }
  // A stored name as UTF-8, for the report.
  std::string text(const std::string& stored) const { return q::ToUtf8(trimBlanks(stored), opt_.codePage); }

  // Converts an old-layout queue into `target`, as the program does, with
  // its questions answered for the user.
  static bool convertOld(const std::string& source, const std::string& target) {
    platform::ScriptedDialogs boxes;
    // The single scripted Yes and the chooser's answer make the conversion write to `target`
    // without asking.
    boxes.answers = {platform::Answer::Yes};
    q::ScriptedQueueFileChooser chooser;
    chooser.answers = {target};
    Environment env;
    env.queueFilePath = target;
    q::QueueState state;
    q::QueueContext ctx{env, state, boxes, &chooser, {}, nullptr, {}, {}};
    // Success is ConvertOldQueue returning a value; the filled-in state and context are then
    // discarded.
    return q::ConvertOldQueue(ctx, source).has_value();
  }

  // A scratch conversion of an old-layout queue, to read it; empty on failure.
  static std::string scratchConversion(const std::string& source) {
    // Named after the process id and removed first, so each conversion starts from no file.
    // Callers remove the scratch file once they have read it.
    const std::string scratch =
        (fs::temp_directory_path() / ("lumadex-migrate-" + std::to_string(::getpid()) + ".qu2")).string();
    fs::remove(scratch);
    return convertOld(source, scratch) ? scratch : std::string();
  }

  // Whether `target` is the copy that an earlier run made of `source`: as
  // many entries, each either the source's path still or a local one.
  bool earlierMigration(const QueueReport& r) const {
    std::string file = r.source;
    // picturePaths reads only the new layout, so an old source is read through a scratch
    // conversion that is removed right after.
    if (r.signature == "QUE") file = scratchConversion(r.source);
    const auto from = file.empty() ? std::nullopt : picturePaths(file);
    if (r.signature == "QUE" && !file.empty()) fs::remove(file);
    const auto to = picturePaths(r.target);
    if (!from || !to || from->size() != to->size()) return false;
    for (size_t i = 0; i < from->size(); ++i)
      if ((*to)[i] != (*from)[i] && q::IsWindowsPath((*to)[i])) return false;
    return true;
  }

  // Reads a queue and decides what the run will do with it; writes nothing.
  QueueReport plan(const std::string& source) {
    QueueReport r;
    r.source = source;
    int err = 0;
    auto signature = q::ReadSignature(source, &err);
    // The comma expression sets the error and then returns the report.
    if (!signature) return r.error = "cannot read " + source, r;
    if (*signature != "QU2" && *signature != "QUE") return r.error = source + " is not a queue file", r;
    r.signature = *signature;
    r.target = targetOf(opt_, source);
    // A different file already at the target is accepted only when it is this queue's earlier
    // migration. It is then updated, never overwritten.
    if (r.target != source && fs::exists(r.target)) {
      if (!earlierMigration(r))
        return r.error = r.target + " already exists and is not a migration of this queue (move it away, or choose "
                                    "another --out)",
               r;
      r.update = true;
    }
    return r;
  }

  // Makes the file the migration writes into: a copy of a new-layout queue,
  // or the conversion of an old one. Empty with `why` set on failure.
  std::string prepareTarget(const QueueReport& r, std::string& why) {
    // An update edits the earlier copy as it stands: paths mapped before stay, and paths still in
    // Windows form are mapped again.
    if (r.update) return r.target;
    if (r.signature == "QUE") {
      if (!convertOld(r.source, r.target)) return why = "the old queue could not be converted", "";
      return r.target;
    }
    std::error_code ec;
    // In place, the source is first copied to NAME.bak-SECONDS. With copy_options::none that copy
    // fails if a backup from the same second already exists.
    if (r.target == r.source) {
      const std::string backup = r.source + ".bak-" + std::to_string(std::time(nullptr));
      fs::copy_file(r.source, backup, fs::copy_options::none, ec);
      if (ec) return why = "cannot keep a backup as " + backup + ": " + ec.message(), "";
      return r.target;
    }
    // copy_options::none refuses an existing target. plan has already let one through only as an
    // update, which returned above.
    fs::copy_file(r.source, r.target, fs::copy_options::none, ec);
    if (ec) return why = "cannot write " + r.target + ": " + ec.message(), "";
    return r.target;
  }

  void migrateQueue(QueueReport& r) {
    r.done = true;
    // A dry run reads the source (an old one through a scratch conversion).
    std::string file = r.source;
    std::string scratch;
    // A dry run reads without writing: an old queue through a scratch conversion, an update
    // through the existing target, and anything else through the source itself.
    if (opt_.dryRun && r.signature == "QUE") {
      scratch = scratchConversion(r.source);
      if (scratch.empty()) return void(r.error = "the old queue could not be converted");
      file = scratch;
    } else if (opt_.dryRun && r.update) {
      file = r.target;
    } else if (!opt_.dryRun) {
      std::string why;
      file = prepareTarget(r, why);
      if (file.empty()) return void(r.error = why);
      // Recorded for the report and for migratedQueueFor, which prefers it to the planned target.
      r.written = file;
    }

    q::HeaderRead read = q::ReadHeaderChecked(file);
    if (!read.header) {
      r.error = "cannot read the queue in " + file;
    } else {
      // Entries are edited before the folders; migrateFolders uses the header as it was read here.
      migrateEntries(file, *read.header, r);
      migrateFolders(file, *read.header, r);
    }
    if (!scratch.empty()) fs::remove(scratch);
  }

  void migrateEntries(const std::string& file, const q::QueueHeader& h, QueueReport& r) {
    // Positions 1 to count are mapped to record slots by SlotOf, so problems are reported by queue
    // position, not by slot.
    for (int p = 1; p <= h.count && p <= q::kMaxEntries; ++p) {
      const int slot = q::SlotOf(h, p);
      auto e = q::ReadEntryRecord(file, slot);
      if (!e) {
        // An unreadable entry is reported as missing but is not counted in `entries`.
        r.problems.push_back({p, "picture", "", {q::MapStatus::Missing, "(the entry cannot be read)", {}}});
        continue;
      }
      ++r.entries;
      const q::MappedPath picture = map(e->path, q::layout::kPathWidth);
      if (found(picture.status)) ++r.found;
      else r.problems.push_back({p, "picture", text(e->path), picture});

      std::optional<q::MappedPath> sound;
      // A blank sound field means the entry has no sound; it is neither counted nor mapped.
      if (!trimBlanks(e->soundFile).empty()) {
        ++r.sounds;
        sound = map(e->soundFile, q::layout::kPathWidth);
        if (found(sound->status)) ++r.soundsFound;
        else r.problems.push_back({p, "sound", text(e->soundFile), *sound});
      }
      // A dry run counts and reports but edits nothing.
      if (opt_.dryRun) continue;
      const bool newPicture = rewrite(picture.status);
      const bool newSound = sound && rewrite(sound->status);
      // When neither path was found, the entry is not touched and keeps its Windows paths.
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
    // ImageFolder is stored with a trailing slash, so its mapped path gets one byte less room.
    // RelinkFolder has none.
    const Folder folders[] = {{"RelinkFolder", h.relinkFolder, false}, {"ImageFolder", h.imageFolder, true}};
    std::map<std::string, std::string> mapped;
    for (const Folder& f : folders) {
      if (trimBlanks(f.stored).empty()) continue;
      q::MappedPath m = map(f.stored, q::layout::kFolderWidth - (f.trailingSlash ? 1 : 0));
      // A folder that is already local is neither reported nor rewritten.
      if (m.status == q::MapStatus::NotWindows) continue;
      if (!found(m.status)) r.problems.push_back({0, f.name, text(f.stored), m});
      // For example, an ImageFolder mapped to /home/u/Pictures is stored as "/home/u/Pictures/".
      if (rewrite(m.status)) mapped[f.name] = m.path + (f.trailingSlash ? "/" : "");
    }
    if (opt_.dryRun || mapped.empty()) return;
    // The header is edited once, with only the folders that were found.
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
    // The file actually written, else the planned target, which is the case in a dry run.
    auto result = [](const QueueReport& r) { return r.written.empty() ? r.target : r.written; };
    const q::MappedPath m = map(windowsName, 0);
    for (const auto& r : reports) {
      std::error_code ec;
      if (!r.error.empty()) continue;
      // The first match is by the mapped path naming the same file as a queue's source. The error
      // code is ignored, so a path that does not exist simply fails to match.
      if (rewrite(m.status) && fs::equivalent(m.path, r.source, ec)) return result(r);
    }
    // The fallback compares file stems without regard to case, after turning backslashes into
    // slashes so that fs::path can split the name. For example, "C:\Shows\Beach.qu2" gives
    // "BEACH", which matches /home/u/beach.que.
    std::string base = text(windowsName);
    std::replace(base.begin(), base.end(), '\\', '/');
    const std::string stem = upperAscii(fs::path(base).stem().string());
    std::optional<std::string> hit;
    for (const auto& r : reports) {
      if (!r.error.empty() || upperAscii(fs::path(r.source).stem().string()) != stem) continue;
      if (hit) return std::nullopt;  // two queues of that name: not guessed
      hit = result(r);
    }
    return hit;
  }

  // Reads the export and keeps the program's own keys; the rest is listed
  // to be reported. Nothing, with a message, when the export cannot be read
  // or holds no settings of the program.
  std::optional<SettingsImport> readSettings() {
    std::ifstream in(opt_.settingsFile, std::ios::binary);
    if (!in) {
      err_ << "lumadex-tool migrate: cannot open " << opt_.settingsFile << "; nothing was written\n";
      return std::nullopt;
    }
    // The whole export is read as raw bytes; ParseRegFile decides whether it is intact.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    platform::ParsedRegFile parsed = platform::ParseRegFile(bytes);
    if (!parsed.intact) {
      err_ << "lumadex-tool migrate: " << opt_.settingsFile << " line " << parsed.badLine
           << " is not in the registry export format; nothing was written\n";
      return std::nullopt;
    }
    SettingsImport import;
    std::vector<std::string> own;
    // Uppercased, so key names are compared without regard to case.
    for (const char* section : kOwnSections) own.push_back(upperAscii(platform::SectionKey("Halvoran", section)));
    for (const auto& [root, tree] : parsed.roots)
      for (const auto& [key, values] : tree.keys) {
        // Only current-user keys of the program's own sections are imported. Every other key,
        // machine keys included, is only listed as left alone.
        if (root == platform::kCurrentUserRoot && std::find(own.begin(), own.end(), upperAscii(key)) != own.end())
          import.tree.keys[key] = values;
        else
          import.leftAlone.push_back(root + "\\" + key);
      }
    // Key removals in the export ("[-ROOT\KEY]") are never applied, only reported.
    for (const auto& [root, keys] : parsed.removedKeys)
      for (const std::string& key : keys) import.leftAlone.push_back("[-" + root + "\\" + key + "]");
    const std::string programKey = platform::SectionKey("Halvoran", "Lumadex32");
    if (!import.tree.hasKey(programKey)) {
      err_ << "lumadex-tool migrate: " << opt_.settingsFile << " holds no settings of Lumadex32 (the key "
           << platform::kCurrentUserRoot << "\\" << programKey << " is not in it); nothing was written\n";
      return std::nullopt;
    }
    return import;
  }

  bool migrateSettings(SettingsImport& import, const std::vector<QueueReport>& reports, std::vector<Item>& items) {
    platform::RegTree& tree = import.tree;
    struct Setting {
      const char* section;
      const char* name;
      size_t width;  // 0: no limit
    };
    // The settings that hold paths; none of them has a width limit.
    const Setting paths[] = {{"Lumadex32", "QueueName", 0},      {"Lumadex32", "SoundPath", 0},
                             {"Lumadex32", "DefaultSoundFile", 0}, {"Lumadex32", "TempDirectory", 0},
                             {"Ostrel32", "QueueName", 0},       {"Rstv32", "ProgramPath", 0}};
    for (const Setting& s : paths) {
      const std::string key = platform::SectionKey("Halvoran", s.section);
      const platform::RegValue* v = tree.find(key, s.name);
      if (!v) continue;
      // The value up to its first zero byte, so a terminated string value yields its text alone.
      const std::string stored(v->data.begin(), std::find(v->data.begin(), v->data.end(), 0));
      Item item{0, std::string(s.section) + "/" + s.name, text(stored), map(stored, s.width)};
      if (std::string(s.name) == "QueueName") {
        // For QueueName, a migrated queue that is found replaces the plain mapping and is marked
        // Found.
        if (auto queue = migratedQueueFor(stored, reports)) item.to = {q::MapStatus::Found, *queue, {}};
      }
      // Settings that are already local are neither reported nor changed.
      if (item.to.status == q::MapStatus::NotWindows) continue;
      // Only found paths are stored. The others keep their Windows form in the tree and are
      // reported.
      if (rewrite(item.to.status)) tree.set(key, s.name, platform::RegValue::fromString(item.to.path));
      items.push_back(item);
    }
    if (opt_.dryRun) return true;
    // The whole kept tree is merged into the current-user store; a failure makes run() return 2.
    if (!reg_.currentUser.merge(tree)) {
      err_ << "lumadex-tool migrate: the settings store could not be written\n";
      return false;
    }
    return true;
  }

  void print(const std::vector<QueueReport>& reports, const std::vector<Item>& settings,
             const std::vector<std::string>& leftAlone, const std::string& settingsNote) {
    // Position is left out for header folders and settings, whose position is 0.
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
      // The whole report is written as one JSON object on one line.
      std::string s = "{\"dryRun\":" + std::string(opt_.dryRun ? "true" : "false") + ",\"queues\":[";
      for (size_t k = 0; k < reports.size(); ++k) {
        const QueueReport& r = reports[k];
        s += (k ? "," : "") + std::string("{\"queue\":") + JsonString(r.source);
        if (!r.error.empty()) s += ",\"error\":" + JsonString(r.error);
        if (!r.written.empty()) s += ",\"written\":" + JsonString(r.written);
        s += ",\"updated\":" + std::string(r.update ? "true" : "false");
        s += ",\"entries\":" + std::to_string(r.entries) + ",\"found\":" + std::to_string(r.found) +
             ",\"missing\":" + std::to_string(r.entries - r.found) + ",\"sounds\":" + std::to_string(r.sounds) +
             ",\"soundsFound\":" + std::to_string(r.soundsFound) + ",\"problems\":[";
        for (size_t i = 0; i < r.problems.size(); ++i) s += (i ? "," : "") + itemJson(r.problems[i]);
        s += "]}";
      }
      s += "],\"settings\":[";
      for (size_t i = 0; i < settings.size(); ++i) s += (i ? "," : "") + itemJson(settings[i]);
      s += "],\"leftAlone\":[";
      for (size_t i = 0; i < leftAlone.size(); ++i) s += (i ? "," : "") + JsonString(leftAlone[i]);
      s += "]";
      if (!settingsNote.empty()) s += ",\"note\":" + JsonString(settingsNote);
      out_ << s << "}\n";
      return;
    }
    for (const QueueReport& r : reports) {
      out_ << r.source << "\n";
      if (!r.error.empty()) {
        out_ << "  not migrated: " << r.error << "\n";
        continue;
      }
      // Reached only when a run was refused, so none of its queues went through migrateQueue.
      if (!r.done) {
        out_ << "  not written (another queue could not be migrated)\n";
        continue;
      }
      if (!r.written.empty())
        out_ << "  " << (r.update ? "brought up to date in " : "written to ") << r.written << "\n";
      out_ << "  pictures: " << r.entries << ", found " << r.found << ", missing " << (r.entries - r.found) << "\n";
      if (r.sounds) out_ << "  sounds: " << r.sounds << ", found " << r.soundsFound << "\n";
      for (const Item& i : r.problems) {
        out_ << "  " << (i.position ? "#" + std::to_string(i.position) + " " : "") << i.what << " "
             << q::MapStatusName(i.to.status) << ": " << i.from;
        // An Unmapped path shows no arrow.
        if (i.to.status != q::MapStatus::Unmapped) out_ << " -> " << i.to.path;
        for (const auto& c : i.to.candidates) out_ << "\n      could be " << c;
        out_ << "\n";
      }
    }
    if (std::any_of(reports.begin(), reports.end(), [](const QueueReport& r) { return !r.problems.empty(); }))
      out_ << "Paths not found keep their Windows form; copy the files over (or add a --map) and run the same "
              "command again to bring the migrated queue up to date.\n";
    for (const Item& i : settings)
      out_ << "setting " << i.what << ": " << q::MapStatusName(i.to.status) << ": " << i.from << " -> " << i.to.path
           << "\n";
    for (const std::string& key : leftAlone) out_ << "left alone (not this program's): " << key << "\n";
    if (!settingsNote.empty()) out_ << settingsNote << "\n";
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
    // Matches the option alone or the option with "=" and a value.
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
      // An empty value is refused for these three options.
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
  // A run with only --settings and no queue is allowed.
  if (o.queues.empty() && o.settingsFile.empty()) {
    err << kUsage;
    return 2;
  }
  // A --map is required even for a settings-only run.
  if (o.maps.empty()) {
    err << "lumadex-tool migrate: give at least one --map 'WINDOWS=LOCAL'\n";
    return 2;
  }
  if (o.inPlace && !o.outDir.empty()) {
    err << "lumadex-tool migrate: --in-place and --out exclude each other\n";
    return 2;
  }
  // --out must name an existing folder; it is never created.
  if (!o.outDir.empty() && !fs::is_directory(o.outDir)) {
    err << "lumadex-tool migrate: " << o.outDir << " is not a folder\n";
    return 2;
  }
  return Migration(std::move(o), registry, out, err).run();
}

}  // namespace lumadex::tool
