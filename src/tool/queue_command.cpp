// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/queue_command.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "common/text.h"
#include "queue/editing.h"
#include "queue/folder_sync.h"
#include "queue/follow_store.h"
#include "queue/header_repair.h"
#include "queue/lifecycle.h"
#include "queue/record_file.h"
#include "queue/record_io.h"
#include "queue/windows_paths.h"
#include "settings/settings.h"
#include "tool/json_text.h"

namespace lumadex::tool {

namespace q = lumadex::queue;

namespace {

// Printed after option and dispatch errors, and for --help. Options may stand anywhere among the
// words because RunQueueCommand pulls them out before dispatch.
constexpr const char* kUsage =
    "usage: lumadex-tool queue [--json] [--screen WxH] COMMAND ...\n"
    "  new PATH                 create an empty queue\n"
    "  info PATH                show the header fields\n"
    "  list PATH                list the entries in queue order\n"
    "  add PATH FILE...         append image files\n"
    "  remove PATH POS...       remove positions\n"
    "  move PATH FROM TO        move the image at FROM to TO\n"
    "  convert OLD.QUE NEW.QU2  convert an old-layout queue\n"
    "  check PATH               check the slot bookkeeping\n"
    "  sync PATH [DIR...] [--recursive] [--types jpg,png,...] [--dry-run]\n"
    "                           make the queue follow the pictures of folders\n"
    "                           (no DIR: the folders it followed last time)\n";

// Boxes answered without a person: messages go to the error stream,
// questions are answered from a short script (No once it runs out).
class ToolDialogs : public platform::Dialogs {
 public:
  explicit ToolDialogs(std::ostream& err) : err_(err) {}
  // Filled by the caller before an operation that asks questions; next() uses the answers from the
  // front.
  std::vector<platform::Answer> answers;
  int messages = 0;
  void message(const std::string& text) override {
    ++messages;
    err_ << "lumadex-tool: " << TextField(text) << "\n";
  }
  platform::Answer askYesNo(const std::string&) override { return next(); }
  platform::Answer askYesNoCancel(const std::string&) override { return next(); }
  // Text prompts never get an answer.
  std::optional<std::string> input(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }

 private:
  // Pops the scripted answers in order. For example, answers {Yes} give Yes to the first question
  // and No to every later one.
  platform::Answer next() {
    if (answers.empty()) return platform::Answer::No;
    auto a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::ostream& err_;
};


// Accepts an optional leading '-' followed by digits only, at most 9 characters in all, so atoi
// cannot overflow an int. "-12345678" and "999999999" pass; "1e3", "+5", "-" and "" give nothing.
std::optional<int> parseInt(const std::string& s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  return std::atoi(s.c_str());
}

// A name stored in a queue, as UTF-8: queues made on Windows hold names in
// its code page, ours hold UTF-8, and the conversion tells them apart.
std::string storedName(const std::string& stored) {
  // Blanks around the stored field are trimmed before the conversion.
  return q::ToUtf8(trimBlanks(stored), q::CodePage::Windows1252);
}

// Filled by RunQueueCommand. words holds the non-option arguments, with the command name first.
// The screen size defaults to 1024x768 and is used for header repair and for the environment.
struct Options {
  bool json = false;
  bool recursive = false;
  bool dryRun = false;
  std::optional<std::string> types;
  int screenWidth = 1024;
  int screenHeight = 768;
  std::vector<std::string> words;
};

class Command {
 public:
  // The environment gets the screen size (RunQueueCommand limits it to 32..16000, which fits
  // Int16), HOME as the Windows directory (or "/" when HOME is unset), and no run mode.
  Command(Options o, std::ostream& out, std::ostream& err, const platform::Registry* registry)
      : opt_(std::move(o)), out_(out), err_(err), registry_(registry), dialogs_(err) {
    env_.screenWidthPx = static_cast<Int16>(opt_.screenWidth);
    env_.screenHeightPx = static_cast<Int16>(opt_.screenHeight);
    const char* home = std::getenv("HOME");
    env_.windowsDirectory = home ? home : "/";
    env_.runMode = RunMode::None;
  }

  // words[0] is the command and n counts its arguments, so "list a b" has n = 2 and falls through
  // to the usage error. The sync-only flags are refused for every other command before dispatch.
  int run() {
    const std::string& cmd = opt_.words[0];
    const size_t n = opt_.words.size() - 1;
    if (cmd != "sync" && (opt_.recursive || opt_.dryRun || opt_.types)) {
      err_ << "lumadex-tool: --recursive, --types and --dry-run go with sync only\n" << kUsage;
      return 2;
    }
    if (cmd == "new" && n == 1) return cmdNew(opt_.words[1]);
    if (cmd == "info" && n == 1) return cmdInfo(opt_.words[1]);
    if (cmd == "list" && n == 1) return cmdList(opt_.words[1]);
    if (cmd == "add" && n >= 2) return cmdAdd(opt_.words[1], rest(2));
    if (cmd == "remove" && n >= 2) return cmdRemove(opt_.words[1], rest(2));
    if (cmd == "move" && n == 3) return cmdMove(opt_.words[1], opt_.words[2], opt_.words[3]);
    if (cmd == "convert" && n == 2) return cmdConvert(opt_.words[1], opt_.words[2]);
    if (cmd == "check" && n == 1) return cmdCheck(opt_.words[1]);
    // "sync PATH" with no folders passes an empty list, which means the stored folders are used.
    if (cmd == "sync" && n >= 1) return cmdSync(opt_.words[1], rest(2));
    err_ << "lumadex-tool: unknown command or wrong number of arguments: " << cmd << "\n" << kUsage;
    return 2;
  }

 private:
  // Returns the words from index `from` on; when `from` equals the word count, the result is
  // empty.
  std::vector<std::string> rest(size_t from) const {
    return std::vector<std::string>(opt_.words.begin() + static_cast<long>(from), opt_.words.end());
  }
  // Makes a path absolute and lexically normal, so "a/../b.qu2" run in /home/u gives
  // /home/u/b.qu2. If that fails, the path is returned unchanged.
  static std::string absolute(const std::string& p) {
    std::error_code ec;
    auto a = std::filesystem::absolute(p, ec);
    return ec ? p : a.lexically_normal().string();
  }
  // The message on the error stream, names in it escaped as in the listing.
  int fail(const std::string& text, int status = 1) {
    err_ << "lumadex-tool: " << TextField(text) << "\n";
    return status;
  }
  // Builds a fresh context with no file chooser over the shared env_, state_ and dialogs_. Edits
  // made through any context built here therefore land in the same state_.
  q::QueueContext context() { return q::QueueContext{env_, state_, dialogs_, nullptr, {}, nullptr, {}, {}}; }

  // Reads a queue file's header; a message and nothing when it holds no queue.
  std::optional<q::QueueHeader> readQueue(const std::string& path) {
    // FileExists gives -1 for an existing file; any other value is treated as missing. The "QUE"
    // signature is checked before the full header so the message can point to convert.
    if (q::FileExists(path) != -1) return fail("no queue file " + path), std::nullopt;
    auto sig = q::ReadSignature(path);
    if (sig && *sig == "QUE") return fail(path + " has the old layout; convert it first"), std::nullopt;
    auto h = q::ReadHeaderRecord(path);
    if (!h || h->signature != "QU2") return fail(path + " is not a queue file (or is cut short)"), std::nullopt;
    return h;
  }

  // Opens a queue for editing as the program does (repairs in memory).
  bool openForEdit(const std::string& path) {
    // The header check first gives a missing or old-layout file its own message. OpenCurrentQueue
    // then loads the queue at the absolute path into state_.
    if (!readQueue(path)) return false;
    env_.queueFilePath = absolute(path);
    auto ctx = context();
    if (!q::OpenCurrentQueue(ctx)) return fail("cannot open " + path), false;
    return true;
  }

  int cmdNew(const std::string& path) {
    // Refuses any existing path. It then relies on OpenCurrentQueue to create the absent queue,
    // and checks afterwards that the file is there.
    if (std::filesystem::exists(path)) return fail(path + " already exists");
    env_.queueFilePath = absolute(path);
    auto ctx = context();
    if (!q::OpenCurrentQueue(ctx) || q::FileExists(path) != -1) return fail("cannot create " + path);
    if (opt_.json) out_ << "{\"created\":" << JsonString(env_.queueFilePath) << "}\n";
    else out_ << "created " << TextField(env_.queueFilePath) << "\n";
    return 0;
  }

  int cmdInfo(const std::string& path) {
    auto h = readQueue(path);
    if (!h) return 1;
    // Header fields are printed in this fixed order, after Signature and the two folder names.
    const std::vector<std::pair<const char*, int>> fields = {
        {"Position", h->position},       {"Order", h->order},
        {"GammaCorrect", h->gammaCorrect}, {"Preserved1", h->preserved1},
        {"Count", h->count},             {"FreeCount", h->freeCount},
        {"Preserved2", h->preserved2},   {"DefaultSoundOff", h->defaultSoundOff},
        {"StartWithFirst", h->startWithFirst}, {"DefaultTiled", h->defaultTiled},
        {"LargeMethod", h->largeMethod}, {"LargeHeight", h->largeHeight},
        {"LargeWidth", h->largeWidth},   {"LargeTarget", h->largeTarget},
        {"SmallMethod", h->smallMethod}, {"SmallHeight", h->smallHeight},
        {"SmallWidth", h->smallWidth},   {"SmallTarget", h->smallTarget},
        {"ThresholdWidth", h->thresholdWidth}, {"ThresholdHeight", h->thresholdHeight}};
    if (opt_.json) {
      // Strings are escaped with JsonString; the numeric fields are written bare.
      out_ << "{\"Signature\":" << JsonString(h->signature)
           << ",\"RelinkFolder\":" << JsonString(storedName(h->relinkFolder))
           << ",\"ImageFolder\":" << JsonString(storedName(h->imageFolder));
      for (const auto& [name, value] : fields) out_ << ",\"" << name << "\":" << value;
      out_ << "}\n";
    } else {
      out_ << "Signature: " << TextField(h->signature) << "\nRelinkFolder: " << TextField(storedName(h->relinkFolder))
           << "\nImageFolder: " << TextField(storedName(h->imageFolder)) << "\n";
      for (const auto& [name, value] : fields) out_ << name << ": " << value << "\n";
    }
    return 0;
  }

  // Reads the entry of every position in queue order and hands it on; an
  // entry whose slot is outside the table or whose record cannot be read
  // or decoded comes as nothing, and the walk goes on. False when the file
  // cannot be opened at all.
  bool walkEntries(const std::string& path, const q::QueueHeader& h,
                   const std::function<void(int position, int slot, const q::QueueEntry*)>& onEntry) {
    // The count is clamped to 0..kMaxEntries, so a damaged header can neither run the loop past
    // the table nor make it negative. Positions run from 1, and SlotOf maps each position to its
    // slot.
    auto file = q::RecordFile::open(path, q::RecordFile::Mode::Read);
    if (!file) return false;
    const int count = std::clamp<int>(h.count, 0, q::kMaxEntries);
    for (int p = 1; p <= count; ++p) {
      const int slot = q::SlotOf(h, p);
      std::optional<q::QueueEntry> entry;
      if (slot >= 1 && slot <= q::kMaxEntries) {
        // Reads exactly one entry record at the slot's offset.
        auto bytes = file->readRecord(q::layout::slotOffset(static_cast<size_t>(slot)), q::layout::kEntryRecordSize,
                                      q::layout::kEntryRecordSize);
        if (bytes) entry = q::DecodeEntry(*bytes);
      }
      onEntry(p, slot, entry ? &*entry : nullptr);
    }
    return true;
  }

  // Lists every entry it can read; an unreadable one is listed with no path
  // and marked, and the status is 1 when there was any (as ls does with
  // entries it cannot read).
  int cmdList(const std::string& path) {
    auto h = readQueue(path);
    if (!h) return 1;
    // The repair and the removal of repeated slots change only this copy of the header, read just
    // above.
    q::RepairHeader(*h, opt_.screenWidth, opt_.screenHeight);
    // A slot listed twice is listed once, as the window lists it.
    q::RemoveRepeatedSlots(*h);
    std::string text;
    // Reserves about 96 bytes per entry. The text is built whole and written only after the walk
    // opened the file, so a failed open prints nothing to the output stream.
    text.reserve(static_cast<size_t>(std::max<int>(h->count, 0)) * 96 + 16);
    if (opt_.json) text += "[";
    int unreadable = 0;
    const bool opened = walkEntries(path, *h, [&](int p, int slot, const q::QueueEntry* e) {
      if (!e) ++unreadable;
      // When the size is known, width and height are shown and the fit column is null or "-".
      // Otherwise the sizes are null or "-" and the fit column is 4.
      const bool known = e && isSet(e->infoValid);
      if (opt_.json) {
        if (p > 1) text += ",";
        text += "{\"position\":" + std::to_string(p) + ",\"slot\":" + std::to_string(slot);
        if (!e) {
          text += ",\"path\":null,\"unreadable\":true}";
          return;
        }
        text += ",\"path\":" + JsonString(storedName(e->path)) + ",\"width\":" +
                (known ? std::to_string(e->width) : "null") + ",\"height\":" +
                (known ? std::to_string(e->height) : "null") + ",\"fit\":" + (known ? "null" : "4") + "}";
      } else if (!e) {
        // The text columns are position, slot, path, size and fit. An unreadable entry has an
        // empty path, "-" for size and the word unreadable.
        text += std::to_string(p) + "\t" + std::to_string(slot) + "\t\t-\tunreadable\n";
      } else {
        const std::string size = known ? std::to_string(e->width) + "x" + std::to_string(e->height) : "-";
        text += std::to_string(p) + "\t" + std::to_string(slot) + "\t" + TextField(storedName(e->path)) + "\t" +
                size + "\t" + (known ? "-" : "4") + "\n";
      }
    });
    if (!opened) return fail("cannot read " + path);
    if (opt_.json) text += "]\n";
    out_ << text;
    // The listing is still printed; status 1 only reports how many entries were unreadable.
    if (unreadable > 0)
      return fail(std::to_string(unreadable) + (unreadable == 1 ? " entry" : " entries") + " of " + path +
                  " could not be read");
    return 0;
  }

  // The defaults a new entry takes in the window: the default origin from
  // the settings (with their limits against the screen) and the queue's own
  // default tiling.
  q::NewEntryDefaults newEntryDefaults() const {
    // Tiling comes from the header loaded into state_, so this must be called after openForEdit.
    // Without a registry, the origin keeps the values NewEntryDefaults starts with.
    q::NewEntryDefaults d;
    d.tiled = isSet(state_.header.defaultTiled);
    if (registry_) {
      settings::SettingsValues v;
      settings::LoadGeneralSettings(settings::SettingsSource{*registry_, ""}, env_, v);
      d.originX = v.defaultOriginX;
      d.originY = v.defaultOriginY;
    }
    return d;
  }

  int cmdAdd(const std::string& path, const std::vector<std::string>& files) {
    // Each file is checked in turn, and a refused file gets a reason. AddImage takes no file
    // argument, so SplitPath must fill state_.pathParts for the current file just before it.
    if (!openForEdit(path)) return 1;
    auto ctx = context();
    ctx.newEntry = newEntryDefaults();
    int added = 0, refused = 0;
    std::string report = opt_.json ? "[" : "";
    for (const std::string& f : files) {
      const std::string full = absolute(f);
      q::SplitPath(full, state_.pathParts);
      std::string ext = state_.pathParts.extension;
      std::string why;
      if (q::FileExists(full) != -1) why = "no such file";
      else if (q::ImageTypeOf(ext) == 0) why = "not an image type the queue takes";
      else if (state_.header.count >= q::kMaxEntries) why = "the queue holds 6000 entries";
      else if (q::AddImage(ctx) != q::kAdded) why = "not added";
      if (why.empty()) ++added;
      else ++refused;
      if (opt_.json) {
        if (report.size() > 1) report += ",";
        report += "{\"file\":" + JsonString(full) + ",\"added\":" + (why.empty() ? "true" : "false") +
                  (why.empty() ? "" : ",\"reason\":" + JsonString(why)) + "}";
      } else if (!why.empty()) {
        err_ << "lumadex-tool: " << TextField(full) << ": " << why << "\n";
      }
    }
    if (opt_.json) out_ << "{\"added\":" << added << ",\"count\":" << state_.header.count << ",\"files\":" << report << "]}\n";
    else out_ << "added " << added << " of " << files.size() << "; queue holds " << state_.header.count << "\n";
    // Status is 1 when any file was refused, even if others were added.
    return refused == 0 ? 0 : 1;
  }

  // Every word is checked before anything is removed. One bad position returns status 2 and leaves
  // the queue untouched.
  int cmdRemove(const std::string& path, const std::vector<std::string>& words) {
    if (!openForEdit(path)) return 1;
    std::vector<int> positions;
    for (const std::string& w : words) {
      auto p = parseInt(w);
      if (!p || *p < 1 || *p > state_.header.count)
        return fail("position " + w + " is not in 1.." + std::to_string(state_.header.count), 2);
      positions.push_back(*p);
    }
    // Removing from the highest position down keeps the lower positions naming the same entries.
    // Repeats are dropped, so "remove q 3 3 1" deletes position 3 and then position 1.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    auto ctx = context();
    size_t removed = 0;
    for (int p : positions) {
      if (q::DeleteEntry(ctx, p, q::DeleteChoice::QueueOnly)) ++removed;
      else err_ << "lumadex-tool: position " << p << " was not removed\n";
    }
    if (opt_.json) out_ << "{\"removed\":" << removed << ",\"count\":" << state_.header.count << "}\n";
    else out_ << "removed " << removed << "; queue holds " << state_.header.count << "\n";
    // removed is compared with the number of positions left after repeats were dropped.
    return removed == positions.size() ? 0 : 1;
  }

  int cmdMove(const std::string& path, const std::string& fromText, const std::string& toText) {
    if (!openForEdit(path)) return 1;
    // Both positions are checked against the count that openForEdit loaded.
    auto from = parseInt(fromText), to = parseInt(toText);
    if (!from || !to || *from < 1 || *to < 1 || *from > state_.header.count || *to > state_.header.count)
      return fail("positions must be in 1.." + std::to_string(state_.header.count), 2);
    auto ctx = context();
    // A MoveOrder failure is reported as a failure to write.
    if (!q::MoveOrder(ctx, *from, *to)) return fail("cannot write " + path);
    if (opt_.json) out_ << "{\"moved\":" << *from << ",\"to\":" << *to << "}\n";
    else out_ << "moved " << *from << " to " << *to << "\n";
    return 0;
  }

  int cmdConvert(const std::string& oldPath, const std::string& newPath) {
    // Checks that the file exists and carries the old "QUE" signature. The new name keeps the
    // folder and base name of NEW.QU2, and its extension is replaced by ".qu2".
    if (q::FileExists(oldPath) != -1) return fail("no file " + oldPath);
    if (q::ReadSignature(oldPath).value_or("") != "QUE") return fail(oldPath + " is not an old-layout queue");
    q::PathParts parts;
    q::SplitPath(absolute(newPath), parts);
    const std::string target = parts.folder + parts.baseName + ".qu2";
    if (std::filesystem::exists(target)) return fail(target + " already exists");
    q::ScriptedQueueFileChooser chooser;
    // The scripted chooser answers the conversion's file question with target. The dialogs answer
    // Yes once; any later question gets No.
    chooser.answers.push_back(target);
    dialogs_.answers = {platform::Answer::Yes};
    env_.queueFilePath = target;
    q::QueueContext ctx{env_, state_, dialogs_, &chooser, {}, nullptr, {}, {}};
    auto out = q::ConvertOldQueue(ctx, oldPath);
    if (!out) return fail("conversion failed");
    if (opt_.json) out_ << "{\"converted\":" << JsonString(*out) << "}\n";
    else out_ << "converted to " << TextField(*out) << "\n";
    return 0;
  }

  int cmdCheck(const std::string& path) {
    auto h = readQueue(path);
    if (!h) return 1;
    // CheckSlots checks the slot bookkeeping. The walk adds a problem for each position whose
    // entry cannot be read, and one more when the file cannot be opened.
    q::SlotProblems problems = q::CheckSlots(*h);
    // Every entry in the order table must be readable too.
    const bool opened = walkEntries(path, *h, [&](int p, int slot, const q::QueueEntry* e) {
      if (!e)
        problems.problems.push_back("position " + std::to_string(p) + " (slot " + std::to_string(slot) +
                                    "): the entry cannot be read");
    });
    if (!opened) problems.problems.push_back("the entries cannot be read");
    if (opt_.json) {
      out_ << "{\"ok\":" << (problems.ok() ? "true" : "false") << ",\"count\":" << h->count
           << ",\"freeCount\":" << h->freeCount << ",\"problems\":[";
      for (size_t i = 0; i < problems.problems.size(); ++i)
        out_ << (i ? "," : "") << JsonString(problems.problems[i]);
      out_ << "]}\n";
    } else {
      for (const auto& p : problems.problems) out_ << TextField(p) << "\n";
      out_ << (problems.ok() ? "ok" : "damaged") << ": Count " << h->count << ", FreeCount " << h->freeCount << "\n";
    }
    return problems.ok() ? 0 : 1;
  }

  // Writes the field with a leading comma, so it must follow at least one field of an object that
  // is already open.
  static void listJson(std::ostream& out, const char* name, const std::vector<std::string>& items) {
    out << ",\"" << name << "\":[";
    for (size_t i = 0; i < items.size(); ++i) out << (i ? "," : "") << JsonString(items[i]);
    out << "]";
  }

  // Makes the queue follow folders: the ones given (remembered in the
  // settings store), or the ones it followed last time.
  int cmdSync(const std::string& path, const std::vector<std::string>& dirs) {
    // Without a registry the stored folders cannot be read, so folders must be given.
    if (!registry_ && dirs.empty()) return fail("no folders given", 2);
    const std::string queuePath = absolute(path);
    q::FollowRule rule;
    if (dirs.empty()) {
      // The stored rule is looked up by the absolute queue path. --recursive can only switch
      // recursion on, and --types replaces the stored types.
      auto stored = q::ReadFollowedFolders(*registry_, env_, queuePath);
      if (!stored) return fail(path + " follows no folders yet; name them once: queue sync " + path + " DIR...", 2);
      rule = *stored;
      if (opt_.recursive) rule.recursive = true;
      if (opt_.types) rule.types = q::ParseTypes(*opt_.types);
    } else {
      for (const std::string& d : dirs) {
        std::string a = absolute(d);
        while (a.size() > 1 && a.back() == '/') a.pop_back();
        if (std::find(rule.folders.begin(), rule.folders.end(), a) == rule.folders.end()) rule.folders.push_back(a);
      }
      // Folders given on the command line replace the rule entirely, and recursion is off unless
      // --recursive is given.
      rule.recursive = opt_.recursive;
      if (opt_.types) rule.types = q::ParseTypes(*opt_.types);
    }
    // Each type, tested as "." + type, must be wanted by a default rule. This check runs before
    // the queue is opened, so an unknown type ends with status 2 and nothing touched.
    for (const std::string& t : rule.types)
      if (!q::TypeWanted(q::FollowRule{}, "." + t)) return fail("unknown picture type " + t, 2);
    if (!openForEdit(path)) return 1;
    auto ctx = context();
    ctx.newEntry = newEntryDefaults();
    const q::SyncReport r = q::SyncQueue(ctx, rule, opt_.dryRun);
    // The rule is stored only after a successful run that is not a dry run, so a dry run never
    // changes which folders are followed next time.
    if (r.ok && !opt_.dryRun && registry_ && !q::WriteFollowedFolders(*registry_, env_, queuePath, rule))
      err_ << "lumadex-tool: the followed folders could not be remembered in the settings store\n";
    if (opt_.json) {
      out_ << "{\"dryRun\":" << (opt_.dryRun ? "true" : "false") << ",\"ok\":" << (r.ok ? "true" : "false");
      listJson(out_, "added", r.added);
      listJson(out_, "kept", r.kept);
      listJson(out_, "removed", r.removed);
      listJson(out_, "notFitted", r.notFitted);
      listJson(out_, "tooLong", r.tooLong);
      listJson(out_, "missingFolders", r.missingFolders);
      out_ << ",\"notPictures\":" << r.notPictures << ",\"count\":"
           << (opt_.dryRun ? static_cast<int>(r.kept.size() + r.added.size()) : state_.header.count) << "}\n";
    } else {
      for (const auto& f : r.added) out_ << "added\t" << f << "\n";
      for (const auto& f : r.removed) out_ << "removed\t" << f << "\n";
      for (const auto& f : r.notFitted) out_ << "not fitted\t" << f << "\n";
      for (const auto& f : r.tooLong) out_ << "path too long\t" << f << "\n";
      for (const auto& f : r.missingFolders) err_ << "lumadex-tool: folder " << f << " is not there; its entries are left alone\n";
      out_ << (opt_.dryRun ? "would add " : "added ") << r.added.size() << ", kept " << r.kept.size() << ", "
           << (opt_.dryRun ? "would remove " : "removed ") << r.removed.size();
      if (r.notPictures > 0) out_ << "; " << r.notPictures << " files are not pictures";
      out_ << "; queue holds " << (opt_.dryRun ? static_cast<int>(r.kept.size() + r.added.size()) : state_.header.count)
           << "\n";
      if (!r.notFitted.empty())
        out_ << r.notFitted.size() << " pictures did not fit: a queue holds at most " << q::kMaxEntries << " entries\n";
    }
    // A failed sync prints its report first, then the failure text, with status 1.
    if (!r.ok) return fail(r.failure);
    // Status is also 1 when some pictures did not fit or had paths that were too long.
    return r.notFitted.empty() && r.tooLong.empty() ? 0 : 1;
  }

  Options opt_;
  std::ostream& out_;
  std::ostream& err_;
  const platform::Registry* registry_;
  ToolDialogs dialogs_;
  Environment env_;
  // Holds the queue that openForEdit loaded; every edit changes it, and env_.queueFilePath names
  // its file.
  q::QueueState state_;
};

}  // namespace

// Options may appear anywhere among the arguments. Any argument not starting with "--", apart from
// -r, -n and -h, becomes a word, so "-5" is taken as a word.
int RunQueueCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const platform::Registry* registry) {
  Options opt;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      opt.json = true;
    } else if (a == "--screen" || a.rfind("--screen=", 0) == 0) {
      // Takes the value from the next argument, or from after the 9-character "--screen="; for
      // example, "--screen=1280x1024" gives 1280 and 1024. A missing value becomes "" and is
      // refused.
      std::string v = a == "--screen" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(9);
      const size_t x = v.find('x');
      auto w = x == std::string::npos ? std::nullopt : parseInt(v.substr(0, x));
      auto h = x == std::string::npos ? std::nullopt : parseInt(v.substr(x + 1));
      // Sizes outside 32..16000 are refused, which keeps them within Int16 for the environment.
      if (!w || !h || *w < 32 || *h < 32 || *w > 16000 || *h > 16000) {
        err << "lumadex-tool: --screen wants WxH, such as 1024x768\n";
        return 2;
      }
      opt.screenWidth = *w;
      opt.screenHeight = *h;
    } else if (a == "--recursive" || a == "-r") {
      opt.recursive = true;
    } else if (a == "--dry-run" || a == "-n") {
      opt.dryRun = true;
    } else if (a == "--types" || a.rfind("--types=", 0) == 0) {
      if (a == "--types" && i + 1 >= args.size()) {
        err << "lumadex-tool: --types wants a list, such as jpg,png\n";
        return 2;
      }
      // The list after the 8-character "--types=" is kept as text; sync parses it later.
      opt.types = a == "--types" ? args[++i] : a.substr(8);
    } else if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    } else if (a.rfind("--", 0) == 0) {
      err << "lumadex-tool: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      opt.words.push_back(a);
    }
  }
  // Options alone, with no command word, are a usage error.
  if (opt.words.empty()) {
    err << kUsage;
    return 2;
  }
  return Command(std::move(opt), out, err, registry).run();
}

}  // namespace lumadex::tool
