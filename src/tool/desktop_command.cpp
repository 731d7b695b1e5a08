// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/desktop_command.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/file_store.h"

namespace lumadex::tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: lumadex-tool desktop [--xscreensaver | --xss-lock] enable|disable|status\n"
    "  enable    makes lumadex32 the session's screen saver: XScreenSaver's hack (a copy\n"
    "            of ~/.xscreensaver is kept), or, without XScreenSaver, an autostart\n"
    "            entry that runs 'xss-lock -- lumadex32 /S'\n"
    "  disable   undoes it; ~/.xscreensaver is given back as it was\n"
    "  status    says what is in place\n";

constexpr const char* kHackName = "\"Lumadex32\"";
constexpr const char* kXmlFolder = "/usr/share/xscreensaver/config";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string trimmedLeft(const std::string& s) {
  const size_t i = s.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string trimmed(const std::string& s) {
  std::string t = trimmedLeft(s);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  return t;
}

// Sets "name: value", replacing the line that sets it or adding one at the
// top (a line added at the end could be swallowed by a value that the
// file leaves continued on its last line).
void setResource(std::vector<std::string>& text, const std::string& name, const std::string& value) {
  for (std::string& line : text)
    if (trimmedLeft(line).rfind(name + ":", 0) == 0) {
      line = name + ":\t\t" + value;
      return;
    }
  text.insert(text.begin(), name + ":\t\t" + value);
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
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
  if (s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") == std::string::npos)
    return s;
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class Desktop {
 public:
  Desktop(std::string home, std::string configHome, std::string program, std::ostream& out, std::ostream& err)
      : home_(std::move(home)), program_(std::move(program)), out_(out), err_(err) {
    settings_ = home_ + "/.xscreensaver";
    backup_ = settings_ + ".lumadex32-backup";
    noFileMark_ = settings_ + ".lumadex32-none";
    autostart_ = configHome + "/autostart/lumadex32-xss-lock.desktop";
    hack_ = shellWord(program_) + " -root";
  }

  int enable(std::optional<bool> xscreensaver) {
    const bool useXss = xscreensaver.value_or(fs::exists(settings_) || onPath("xscreensaver"));
    if (useXss) return enableXScreenSaver();
    if (!xscreensaver.has_value() && !onPath("xss-lock")) {
      err_ << "lumadex-tool desktop: neither XScreenSaver nor xss-lock is installed; install one of them "
              "(for example: apt install xss-lock)\n";
      return 1;
    }
    return enableXssLock();
  }

  int disable() {
    bool did = false;
    if (fs::exists(backup_)) {
      std::error_code ec;
      fs::rename(backup_, settings_, ec);
      if (ec) return fail("cannot give back " + settings_ + ": " + ec.message());
      out_ << "XScreenSaver: " << settings_ << " is as it was before\n";
      did = true;
    } else if (fs::exists(noFileMark_)) {
      std::error_code ec;
      fs::remove(settings_, ec);
      fs::remove(noFileMark_, ec);
      out_ << "XScreenSaver: " << settings_ << " removed again (there was none before)\n";
      did = true;
    }
    if (fs::exists(autostart_)) {
      std::error_code ec;
      fs::remove(autostart_, ec);
      if (ec) return fail("cannot remove " + autostart_ + ": " + ec.message());
      out_ << "xss-lock: the autostart entry is removed (from your next login on)\n";
      did = true;
    }
    if (!did) out_ << "lumadex32 was not set up as the screen saver; nothing to undo\n";
    return 0;
  }

  int status() {
    const auto text = readFile(settings_);
    const bool ours = text && ListsXScreenSaverHack(*text, hack_);
    out_ << "XScreenSaver: "
         << (ours ? "lumadex32 is its screen saver (" + settings_ + ")"
                  : std::string(onPath("xscreensaver") ? "installed; lumadex32 is not set up in it" : "not installed"))
         << "\n";
    out_ << "xss-lock: "
         << (fs::exists(autostart_) ? "starts lumadex32 /S when the session goes idle (" + autostart_ + ")"
                                    : std::string(onPath("xss-lock") ? "installed; not set up" : "not installed"))
         << "\n";
    if (ours && !fs::exists(std::string(kXmlFolder) + "/lumadex32.xml"))
      out_ << "note: XScreenSaver's settings window lists modules from " << kXmlFolder
           << " only, and lumadex32.xml is not there (install the package, or link it there)\n";
    return 0;
  }

 private:
  int fail(const std::string& text) {
    err_ << "lumadex-tool desktop: " << text << "\n";
    return 1;
  }

  int enableXScreenSaver() {
    // Starting again from the copy kept at the first enable makes a second
    // enable change nothing, and keeps the copy the user's own file.
    std::optional<std::string> original;
    if (fs::exists(backup_)) original = readFile(backup_);
    else if (!fs::exists(noFileMark_)) original = readFile(settings_);
    const bool hadFile = original.has_value() || fs::exists(backup_);
    if (!fs::exists(backup_) && !fs::exists(noFileMark_)) {
      const bool kept = hadFile ? platform::WriteFileAtomic(backup_, *original) : platform::WriteFileAtomic(noFileMark_, "");
      if (!kept) return fail("cannot keep a copy of " + settings_);
    }
    if (!platform::WriteFileAtomic(settings_, WithOurXScreenSaverHack(original.value_or(""), hack_)))
      return fail("cannot write " + settings_);
    linkModuleDescription();
    out_ << "XScreenSaver: lumadex32 is now its screen saver (" << settings_ << "; your own file is kept as "
         << (hadFile ? backup_ : std::string("nothing: there was none")) << ")\n";
    return 0;
  }

  int enableXssLock() {
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Lumadex32 screen saver\n"
        "Comment=Starts the Lumadex32 picture screen saver when the session goes idle\n"
        "Exec=xss-lock -- " + execArgument(program_) + " /S\n"
        "NoDisplay=true\n"
        "X-GNOME-Autostart-enabled=true\n";
    if (!platform::MakeDirs(fs::path(autostart_).parent_path().string()) || !platform::WriteFileAtomic(autostart_, entry))
      return fail("cannot write " + autostart_);
    out_ << "xss-lock: lumadex32 /S starts when the session goes idle, from your next login on (" << autostart_
         << ")\n";
    return 0;
  }

  // XScreenSaver's settings window reads module descriptions from one
  // folder only; an install elsewhere is linked there when that is allowed.
  void linkModuleDescription() {
    const std::string target = std::string(kXmlFolder) + "/lumadex32.xml";
    const std::string ours = fs::path(program_).parent_path().string() + "/../share/xscreensaver/config/lumadex32.xml";
    std::error_code ec;
    if (fs::exists(target, ec) || !fs::exists(ours, ec) || ::access(kXmlFolder, W_OK) != 0) return;
    fs::create_symlink(fs::canonical(ours, ec), target, ec);
  }

  std::string home_, program_;
  std::ostream& out_;
  std::ostream& err_;
  std::string settings_, backup_, noFileMark_, autostart_, hack_;
};

}  // namespace

std::string WithOurXScreenSaverHack(const std::string& settings, const std::string& command) {
  std::vector<std::string> text = lines(settings);
  const std::string entry = "\t\t\t\t  " + std::string(kHackName) + " " + command + " \\n";
  bool placed = false;
  for (size_t i = 0; i < text.size() && !placed; ++i) {
    const std::string line = trimmedLeft(text[i]);
    if (line.rfind("programs:", 0) != 0) continue;
    const std::string rest = trimmed(line.substr(9));
    // The list goes on after this line when it ends in a backslash; an
    // entry on the "programs:" line itself moves to a line of its own.
    std::vector<std::string> replacement = {"programs:\t\t\t\t\t\t\t\t      \\"};
    if (rest.empty()) {
      replacement.push_back(entry);  // the list was empty: ours ends it
    } else {
      replacement.push_back(entry + "\\");
      if (rest != "\\") replacement.push_back("\t\t\t\t  " + rest);
    }
    text.erase(text.begin() + static_cast<long>(i));
    text.insert(text.begin() + static_cast<long>(i), replacement.begin(), replacement.end());
    placed = true;
  }
  if (!placed) text.insert(text.begin(), {"programs:\t\t\t\t\t\t\t\t      \\", entry});
  setResource(text, "mode", "one");
  setResource(text, "selected", "0");
  std::string out;
  for (const std::string& line : text) out += line + "\n";
  return out;
}

bool ListsXScreenSaverHack(const std::string& settings, const std::string& command) {
  return settings.find(std::string(kHackName) + " " + command) != std::string::npos;
}

int RunDesktopCommand(const std::vector<std::string>& args, const std::string& home, const std::string& configHome,
                      const std::string& program, std::ostream& out, std::ostream& err) {
  std::optional<bool> xscreensaver;
  std::string command;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    }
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
  Desktop d(home, configHome, program, out, err);
  if (command == "enable") return d.enable(xscreensaver);
  if (command == "disable") return d.disable();
  return d.status();
}

}  // namespace lumadex::tool
