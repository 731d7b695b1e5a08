// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/password_command.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/password.h"

namespace lumadex::tool {
namespace {

// Printed to the output stream for -h/--help with status 0, and to the error stream with status 2
// after a wrong argument count or an unknown command.
const char* kUsage =
    "usage: lumadex-tool password COMMAND\n"
    "  status   whether a password is set and protection is on\n"
    "  set      asks for the old password (when one is set), then the new one twice\n"
    "  clear    asks for the old password, removes it and switches protection off\n"
    "Passwords are read from the terminal without echo (or line by line from standard input).\n";

// Gives the text that follows "lumadex-tool password: " for each result of a change. Changed maps
// to "" because callers only ask after a failure. The last return covers a value outside the
// listed results.
const char* changeError(platform::ChangeResult r) {
  switch (r) {
    case platform::ChangeResult::Changed: return "";
    case platform::ChangeResult::WrongOld: return "the old password is not correct";
    case platform::ChangeResult::Mismatch: return "the new password and its confirmation do not match";
    case platform::ChangeResult::StoreFailed: return "the settings store could not be read or written";
    case platform::ChangeResult::HashFailed: return "the system is too low on memory";
  }
  return "failed";
}

// The old password when one is set; "" otherwise. Nothing when input ended.
std::optional<std::string> oldPassword(const platform::ScreenSaverPassword& pw, const SecretReader& read) {
  // With no password set, nobody is prompted and change() is handed "" as the old password.
  if (!pw.isSet()) return std::string();
  return read("Old password: ");
}

}  // namespace

// Exactly one word is accepted. Every secret that was read is passed to WipeSecret before
// returning, including on the early returns for an empty new password or for ended input.
int RunPasswordCommand(const std::vector<std::string>& args, const platform::Registry& reg, const SecretReader& read,
                       std::ostream& out, std::ostream& err, const std::string& copyPath) {
  if (args.size() != 1) {
    err << kUsage;
    return 2;
  }
  platform::ScreenSaverPassword pw(reg, copyPath);
  const std::string& cmd = args[0];
  if (cmd == "-h" || cmd == "--help") {
    out << kUsage;
    return 0;
  }
  if (cmd == "status") {
    out << "password: " << (pw.isSet() ? "set" : "not set") << "\nprotection: " << (pw.protectionOn() ? "on" : "off")
        << "\n";
    return 0;
  }
  if (cmd != "set" && cmd != "clear") {
    err << "lumadex-tool password: unknown command '" << cmd << "'\n" << kUsage;
    return 2;
  }
  // For set, the old, new and retyped passwords are read in that order, and reading stops at the
  // first end of input. For clear, empty new and confirmation values are handed to change().
  std::optional<std::string> old = oldPassword(pw, read);
  std::optional<std::string> fresh, again;
  if (old && cmd == "set") {
    fresh = read("New password: ");
    // An empty new password is refused here rather than passed to change(), because empty values
    // are what clear hands it.
    if (fresh && fresh->empty()) {
      platform::WipeSecret(*old);
      err << "lumadex-tool password: an empty password is no password; use \"clear\" to remove it\n";
      return 1;
    }
    if (fresh) again = read("Retype new password: ");
  } else if (old) {
    fresh = std::string();
    again = std::string();
  }
  // A missing value means input ended before every prompt was answered, so nothing is changed.
  if (!old || !fresh || !again) {
    if (old) platform::WipeSecret(*old);
    if (fresh) platform::WipeSecret(*fresh);
    err << "lumadex-tool password: no password was given\n";
    return 1;
  }
  platform::ChangeResult r = pw.change(*old, *fresh, *again);
  platform::WipeSecret(*old);
  platform::WipeSecret(*fresh);
  platform::WipeSecret(*again);
  if (r != platform::ChangeResult::Changed) {
    err << "lumadex-tool password: " << changeError(r) << "\n";
    return 1;
  }
  // After a successful clear, protection is switched off only if it was on. If that write fails,
  // it is reported as a store failure even though change() already succeeded.
  if (cmd == "clear" && pw.protectionOn() && !pw.setProtection(false)) {
    err << "lumadex-tool password: " << changeError(platform::ChangeResult::StoreFailed) << "\n";
    return 1;
  }
  out << (cmd == "set" ? "The password has been set.\n" : "The password has been removed; protection is off.\n");
  return 0;
}

// Echo is turned off only when standard input is a terminal whose attributes could be read. The
// prompt goes to standard error, which keeps standard output free for results. The attributes are
// put back after the read, and a newline is written because the Enter key was not echoed.
std::optional<std::string> ReadSecretFromTerminal(const char* prompt) {
  const bool tty = ::isatty(STDIN_FILENO) == 1;
  termios saved{};
  if (tty) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
      termios quiet = saved;
      quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
  }
  std::string line;
  // getline drops the newline; a failure means end of input or a read error.
  bool got = static_cast<bool>(std::getline(std::cin, line));
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
  }
  // Whatever was partly read before the failure is wiped and discarded.
  if (!got) {
    platform::WipeSecret(line);
    return std::nullopt;
  }
  return line;
}

}  // namespace lumadex::tool
