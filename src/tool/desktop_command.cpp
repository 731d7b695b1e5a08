// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/desktop_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "platform/file_store.h"
#include "tool/xscreensaver_settings.h"

namespace lumadex::tool {

namespace fs = std::filesystem;

namespace {

// Printed whole for --help (exit 0) and after every usage error (exit 2); the exit-status line
// matches what RunDesktopCommand and Desktop::fail return.
constexpr const char* kUsage =
    "usage: lumadex-tool desktop [--xscreensaver | --xss-lock] enable|disable|status\n"
    "  enable         makes lumadex32 the session's screen saver: XScreenSaver's module\n"
    "                 (a copy of ~/.xscreensaver is kept; the daemon gets an autostart\n"
    "                 entry when it is not running), or, without XScreenSaver, an\n"
    "                 autostart entry that runs 'xss-lock -- lumadex32 /S'\n"
    "  disable        takes out what enable put in; later changes to ~/.xscreensaver\n"
    "                 are kept\n"
    "  status         says what will happen when the session goes idle\n"
    "  --xscreensaver use XScreenSaver (the default when it is installed)\n"
    "  --xss-lock     use xss-lock\n"
    "  Exit status: 0 done, 1 could not be done (nothing changed), 2 bad usage.\n";

// The one folder checked for lumadex32.xml, both by status's note and by linkModuleDescription,
// which links the module description into it.
constexpr const char* kXmlFolder = "/usr/share/xscreensaver/config";
// Only ever printed for the user to run; the trailing & puts the daemon in the background of their
// shell.
constexpr const char* kStartDaemon = "xscreensaver -no-splash &";

// Returns nullopt when the file cannot be opened, so callers can tell a missing file from an empty
// one; enableXScreenSaver relies on that to decide between a copy and the no-file mark.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A desktop entry's Exec argument, quoted as the desktop entry format asks.
std::string execArgument(const std::string& s) {
  if (s.find_first_of(" \t\"'\\`$") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// An XScreenSaver command line: the program's path, quoted for the shell
// that XScreenSaver runs it with.
std::string shellWord(const std::string& s) {
  // Any character outside this list makes the whole word single-quoted, and each embedded '
  // becomes '\'' (close, escaped quote, reopen), e.g. /a/o'k becomes '/a/o'\''k'.
  if (s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") == std::string::npos)
    return s;
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The permission bits of a file, or `otherwise` when it is not there.
unsigned modeOf(const std::string& path, unsigned otherwise) {
  struct stat st {};
  // Masking with 07777 keeps the setuid, setgid and sticky bits as well as rwx, so a rewritten
  // file keeps the mode it had; the fallback applies only to a file that does not exist yet.
  return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : otherwise;
}

// An empty string counts as blank too.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Whether a desktop entry starts XScreenSaver's daemon (and is not hidden).
bool startsXScreenSaver(const std::string& entry) {
  // Lines are read one by one, with a trailing CR dropped so files with CRLF endings match.
  std::istringstream in(entry);
  bool starts = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A Hidden=true line disables the entry wherever it stands, even after the Exec line.
    if (line == "Hidden=true") return false;
    if (line.rfind("Exec=", 0) != 0) continue;
    // The program is the Exec value up to its first blank, compared by file name only, so both
    // xscreensaver and /usr/bin/xscreensaver match; if there are several Exec lines, the last one
    // decides.
    const std::string program = line.substr(5, line.find_first_of(" \t", 5) - 5);
    starts = fs::path(program).filename() == "xscreensaver";
  }
  return starts;
}

// One run of the subcommand: the constructor fixes every path from the two folders and the
// program, and each public method reads the files and facts afresh.
class Desktop {
 public:
  Desktop(const std::string& home, const std::string& configHome, std::string program, const DesktopFacts& facts,
          std::ostream& out, std::ostream& err)
      : program_(std::move(program)), facts_(facts), out_(out), err_(err) {
    settings_ = home + "/.xscreensaver";
    backup_ = settings_ + ".lumadex32-backup";
    // The mark says ~/.xscreensaver did not exist before enable, so that disable may delete the
    // file again instead of leaving an empty one.
    noFileMark_ = settings_ + ".lumadex32-none";
    userAutostart_ = configHome + "/autostart";
    xssLockEntry_ = userAutostart_ + "/lumadex32-xss-lock.desktop";
    daemonEntry_ = userAutostart_ + "/lumadex32-xscreensaver.desktop";
    // The command line written into ~/.xscreensaver; disable and ReadXScreenSaverChoice get the
    // same text, so it must stay the same between enable and disable.
    hack_ = shellWord(program_) + " -root";
  }

  // All checks come before any write, so an exit status of 1 from here means nothing was touched.
  int enable(std::optional<bool> xscreensaver) {
    const bool haveXss = facts_.installed("xscreensaver");
    const bool haveLock = facts_.installed("xss-lock");
    // Without a flag, XScreenSaver is chosen exactly when it is installed; an explicit flag wins,
    // and an explicit choice of a missing tool fails rather than falling back.
    const bool useXss = xscreensaver.value_or(haveXss);
    if (useXss && !haveXss)
      return fail("XScreenSaver is not installed (for example: apt install xscreensaver); nothing was changed");
    if (!useXss && !haveLock)
      return fail(std::string(xscreensaver ? "xss-lock is not installed"
                                           : "neither XScreenSaver nor xss-lock is installed") +
                  "; install one of them (for example: apt install xss-lock); nothing was changed");
    return useXss ? enableXScreenSaver() : enableXssLock();
  }

  int disable() {
    bool did = false;
    const auto text = readFile(settings_);
    // ~/.xscreensaver is touched only when it lists our module; a missing file or one without it
    // is left alone.
    if (text && ReadXScreenSaverChoice(*text).ours) {
      std::optional<std::string> before;
      if (fs::exists(backup_)) before = readFile(backup_);
      const std::string after = WithoutOurXScreenSaverHack(*text, before, hack_);
      std::error_code ec;
      // The file is deleted only when the no-file mark exists and nothing but blanks is left; if
      // the user has added settings since enable, it is rewritten instead.
      if (fs::exists(noFileMark_) && blank(after)) {
        fs::remove(settings_, ec);
        if (ec) return fail("cannot remove " + settings_ + ": " + ec.message());
        out_ << "XScreenSaver: " << settings_ << " removed again (there was none before)\n";
      } else {
        if (!platform::WriteFileAtomic(settings_, after, modeOf(settings_, 0644))) return fail("cannot write " + settings_);
        out_ << "XScreenSaver: lumadex32 is taken out of " << settings_ << "; your other settings are kept"
             << (before ? " (the copy from before enable stays in " + backup_ + ")" : std::string()) << "\n";
      }
      did = true;
    }
    std::error_code ec;
    // The mark is dropped on every disable, whether or not the settings file was changed.
    fs::remove(noFileMark_, ec);
    // Both autostart entries are removed if present; a failed removal returns 1 at once, after the
    // steps before it have already been done.
    for (const auto& [entry, what] : {std::pair{daemonEntry_, "XScreenSaver's daemon no longer starts with the session"},
                                      std::pair{xssLockEntry_, "xss-lock no longer starts lumadex32 /S"}}) {
      if (!fs::exists(entry)) continue;
      fs::remove(entry, ec);
      if (ec) return fail("cannot remove " + entry + ": " + ec.message());
      out_ << what << " (" << entry << " removed; from your next login on)\n";
      did = true;
    }
    if (!did) out_ << "lumadex32 was not set up as the screen saver; nothing to undo\n";
    // Having nothing to undo still counts as success.
    return 0;
  }

  int status() {
    const bool haveXss = facts_.installed("xscreensaver");
    const auto text = readFile(settings_);
    const XScreenSaverChoice choice = ReadXScreenSaverChoice(text.value_or(""));
    out_ << "XScreenSaver: ";
    if (!haveXss) {
      out_ << "not installed" << (choice.ours ? " (" + settings_ + " names lumadex32, but nothing reads it)" : "");
    } else if (!choice.ours) {
      out_ << "installed; lumadex32 is not set up in it";
    } else {
      // Three outcomes: our module is the one that runs, it is one of those picked in a random
      // mode (unless it is disabled), or it is only listed; an empty mode is shown as random.
      if (choice.runsOurs())
        out_ << "lumadex32 is its screen saver (" << choice.ourCommand << ", in " << settings_ << ")";
      else if ((choice.mode == "random" || choice.mode == "random-same") && !choice.oursDisabled)
        out_ << "lumadex32 is one of the screen savers it picks at random";
      else
        out_ << "lumadex32 is listed, but not chosen (mode: " << (choice.mode.empty() ? "random" : choice.mode) << ")";
      // The daemon's state is shown only when XScreenSaver is installed and our module is listed,
      // because only then does it decide whether the screen blanks.
      out_ << "\n  " << daemonState();
    }
    out_ << "\n";
    const bool haveLock = facts_.installed("xss-lock");
    out_ << "xss-lock: ";
    if (fs::exists(xssLockEntry_))
      out_ << (haveLock ? "starts lumadex32 /S when the session goes idle, from login on (" + xssLockEntry_ + ")"
                        : "an autostart entry is there (" + xssLockEntry_ +
                              "), but xss-lock is not installed: nothing will start lumadex32");
    else
      out_ << (haveLock ? "installed; not set up" : "not installed");
    out_ << "\n";
    // Printed only when our module is listed and the description is missing from the folder.
    if (choice.ours && !fs::exists(std::string(kXmlFolder) + "/lumadex32.xml"))
      out_ << "note: XScreenSaver's settings window lists modules from " << kXmlFolder
           << " only, and lumadex32.xml is not there (install the package, or link it there)\n";
    return 0;
  }

 private:
  int fail(const std::string& text) {
    err_ << "lumadex-tool desktop: " << text << "\n";
    return 1;
  }

  // The autostart entry that starts XScreenSaver's daemon; a user's entry
  // hides a system one of the same name.
  std::optional<std::string> daemonAutostart() const {
    // The user's folder is searched first, then the system folders in XDG order; the first entry
    // found that starts the daemon is returned.
    std::vector<std::string> dirs = {userAutostart_};
    dirs.insert(dirs.end(), facts_.autostartDirs.begin(), facts_.autostartDirs.end());
    std::set<std::string> seen;
    for (const std::string& dir : dirs) {
      std::error_code ec;
      // An unreadable or missing folder sets ec and yields no entries instead of throwing.
      for (const auto& f : fs::directory_iterator(dir, ec)) {
        // The file name goes into seen before its contents are checked, so a user entry with the
        // same name as a system entry hides it even when the user entry itself does not start the
        // daemon.
        if (f.path().extension() != ".desktop" || !seen.insert(f.path().filename().string()).second) continue;
        if (startsXScreenSaver(readFile(f.path().string()).value_or(""))) return f.path().string();
      }
    }
    return std::nullopt;
  }

  std::string daemonState() const {
    if (facts_.xscreensaverRunning()) return "its daemon is running";
    if (auto entry = daemonAutostart())
      return "its daemon is not running now; it starts with your next login (" + *entry + "), or now with: " +
             kStartDaemon;
    return std::string("its daemon is not running and nothing starts it: the screen will not blank (start it with: ") +
           kStartDaemon + ", or run 'lumadex-tool desktop enable' again)";
  }

  // Keeps the first copy of ~/.xscreensaver, writes our module into it, then makes sure something
  // starts the daemon.
  int enableXScreenSaver() {
    const auto current = readFile(settings_);
    const XScreenSaverChoice choice = ReadXScreenSaverChoice(current.value_or(""));
    std::error_code ec;
    // There was no file: a copy from an earlier run would be stale, so it is removed, and the mark
    // lets disable delete the file again.
    if (!current) {
      fs::remove(backup_, ec);
      if (!platform::WriteFileAtomic(noFileMark_, "")) return fail("cannot write " + noFileMark_);
    } else if (!choice.ours || (!fs::exists(backup_) && !fs::exists(noFileMark_))) {
      // The copy is of the file as it was before this enable; once ours is
      // listed, a second enable keeps the first copy.
      if (!platform::WriteFileAtomic(backup_, *current, modeOf(settings_, 0600)))
        return fail("cannot keep a copy of " + settings_);
      fs::remove(noFileMark_, ec);
    }
    // With no file, our module is added to empty text.
    const std::string text = WithOurXScreenSaverHack(current.value_or(""), hack_);
    if (!platform::WriteFileAtomic(settings_, text, modeOf(settings_, 0644))) return fail("cannot write " + settings_);
    // Best effort: whether linking worked does not change the result.
    linkModuleDescription();
    out_ << "XScreenSaver: lumadex32 is now its screen saver (" << settings_ << "; "
         << (current ? "your file as it was is kept as " + backup_ : std::string("there was none before")) << ")\n";

    // If the daemon is running or some entry starts it, nothing more is written; otherwise our own
    // autostart entry is added, and disable removes it.
    if (facts_.xscreensaverRunning()) {
      out_ << "XScreenSaver's daemon is running and takes the change at once\n";
    } else if (auto entry = daemonAutostart()) {
      out_ << "XScreenSaver's daemon is not running now; it starts with your next login (" << *entry
           << "). To start it now: " << kStartDaemon << "\n";
    } else {
      const std::string entryText =
          "[Desktop Entry]\n"
          "Type=Application\n"
          "Name=XScreenSaver\n"
          "Comment=Starts XScreenSaver's daemon, which runs the Lumadex32 screen saver\n"
          "Exec=xscreensaver -no-splash\n"
          "NoDisplay=true\n"
          "X-GNOME-Autostart-enabled=true\n";
      // Returns 1 here after ~/.xscreensaver has already been rewritten; the message gives the
      // command to start the daemon by hand.
      if (!platform::MakeDirs(userAutostart_) || !platform::WriteFileAtomic(daemonEntry_, entryText, 0644))
        return fail("XScreenSaver's daemon is not running, and its autostart entry " + daemonEntry_ +
                    " cannot be written: start it with: " + kStartDaemon);
      out_ << "XScreenSaver's daemon is not running: it now starts with your session, from your next login on ("
           << daemonEntry_ << "). To start it now: " << kStartDaemon << "\n";
    }
    return 0;
  }

  int enableXssLock() {
    // Exec is written with desktop-entry quoting, and the printed command uses shell quoting,
    // because a different parser reads each one.
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Lumadex32 screen saver\n"
        "Comment=Starts the Lumadex32 picture screen saver when the session goes idle\n"
        "Exec=xss-lock -- " + execArgument(program_) + " /S\n"
        "NoDisplay=true\n"
        "X-GNOME-Autostart-enabled=true\n";
    if (!platform::MakeDirs(userAutostart_) || !platform::WriteFileAtomic(xssLockEntry_, entry, 0644))
      return fail("cannot write " + xssLockEntry_);
    out_ << "xss-lock: lumadex32 /S starts when the session goes idle, from your next login on (" << xssLockEntry_
         << "). To start it now: xss-lock -- " << shellWord(program_) << " /S &\n";
    return 0;
  }

  // XScreenSaver's settings window reads module descriptions from one
  // folder only; an install elsewhere is linked there when that is allowed.
  void linkModuleDescription() {
    const std::string target = std::string(kXmlFolder) + "/lumadex32.xml";
    // The description is expected beside an install prefix, e.g. /usr/local/bin/lumadex32 gives
    // /usr/local/bin/../share/xscreensaver/config/lumadex32.xml.
    const std::string ours = fs::path(program_).parent_path().string() + "/../share/xscreensaver/config/lumadex32.xml";
    std::error_code ec;
    // Nothing is done when a description is already there, when ours does not exist, or when the
    // folder is not writable; errors are ignored.
    if (fs::exists(target, ec) || !fs::exists(ours, ec) || ::access(kXmlFolder, W_OK) != 0) return;
    // canonical resolves the "..", so the link points to an absolute path.
    fs::create_symlink(fs::canonical(ours, ec), target, ec);
  }

  std::string program_;
  const DesktopFacts& facts_;
  std::ostream& out_;
  std::ostream& err_;
  std::string settings_, backup_, noFileMark_, userAutostart_, xssLockEntry_, daemonEntry_, hack_;
};

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to /usr/bin:/bin, and empty entries are skipped; a program counts as
  // installed when some entry holds an executable file of that name.
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Whether a process of this user is named "xscreensaver" (the daemon; its
// helpers have longer names).
bool xscreensaverRuns() {
  std::error_code ec;
  for (const auto& p : fs::directory_iterator("/proc", ec)) {
    const std::string pid = p.path().filename().string();
    // Only the numeric entries of /proc are processes.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    // Processes of other users are skipped, judged by the owner of the /proc entry.
    if (::stat(p.path().c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    std::string comm = readFile(p.path().string() + "/comm").value_or("");
    // comm ends in a newline, which is dropped before the exact comparison.
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == "xscreensaver") return true;
  }
  return false;
}

}  // namespace

DesktopFacts SystemDesktopFacts() {
  DesktopFacts f;
  f.installed = onPath;
  f.xscreensaverRunning = xscreensaverRuns;
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  // An unset or empty XDG_CONFIG_DIRS means /etc/xdg; each folder gets /autostart appended.
  std::istringstream in(dirs && *dirs ? dirs : "/etc/xdg");
  for (std::string dir; std::getline(in, dir, ':');)
    if (!dir.empty()) f.autostartDirs.push_back(dir + "/autostart");
  return f;
}

int RunDesktopCommand(const std::vector<std::string>& args, const std::string& home, const std::string& configHome,
                      const std::string& program, const DesktopFacts& facts, std::ostream& out, std::ostream& err) {
  std::optional<bool> xscreensaver;
  std::string command;
  // Help is looked for first, so --help anywhere prints the usage and exits 0, even next to words
  // that would otherwise be rejected.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    }
  }
  for (const std::string& a : args) {
    // If both flags are given, the later one wins; only the first command word is taken, and a
    // second one is reported as unexpected.
    if (a == "--xscreensaver") xscreensaver = true;
    else if (a == "--xss-lock") xscreensaver = false;
    else if (command.empty() && (a == "enable" || a == "disable" || a == "status")) command = a;
    else {
      err << "lumadex-tool desktop: unexpected '" << a << "'\n" << kUsage;
      return 2;
    }
  }
  if (command.empty()) {
    err << kUsage;
    return 2;
  }
  Desktop d(home, configHome, program, facts, out, err);
  if (command == "enable") return d.enable(xscreensaver);
  if (command == "disable") return d.disable();
  return d.status();
}

}  // namespace lumadex::tool
