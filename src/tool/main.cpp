// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// lumadex-tool: the program's stores and files from the command line, for
// users who script their set-up and for checks.
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file_store.h"
#include "platform/password.h"
#include "platform/std_descriptors.h"
#include "tool/demo_command.h"
#include "tool/desktop_command.h"
#include "tool/image_command.h"
#include "tool/migrate_command.h"
#include "tool/password_command.h"
#include "tool/queue_command.h"
#include "tool/settings_command.h"

#ifndef LUMADEX_BUILD_MACHINE_STORE
// Build settings may define these three; the fallbacks here apply otherwise. The machine store's
// path is found from this value together with the program's folder.
#define LUMADEX_BUILD_MACHINE_STORE ""
#endif
#ifndef LUMADEX_VERSION
// The version `--version` prints.
#define LUMADEX_VERSION "unknown"
#endif
#ifndef LUMADEX32_BUILD_PROGRAM
// The build tree's saver program, tried second by saverProgram.
#define LUMADEX32_BUILD_PROGRAM ""
#endif

namespace {

// Printed to stdout with status 0 for a leading -h or --help, and to stderr with status 2 when no
// command or an unknown one is given.
const char* kUsage =
    "usage: lumadex-tool settings ...   read and write settings (lumadex-tool settings --help)\n"
    "       lumadex-tool password ...   set, clear or show the screen-saver password (lumadex-tool password --help)\n"
    "       lumadex-tool queue ...      make, list, edit and check queue files (lumadex-tool queue --help)\n"
    "       lumadex-tool image ...      decode, prepare and thumbnail pictures (lumadex-tool image --help)\n"
    "       lumadex-tool migrate ...    bring queues and settings over from Windows (lumadex-tool migrate --help)\n"
    "       lumadex-tool desktop ...    make lumadex32 the session's screen saver (lumadex-tool desktop --help)\n"
    "       lumadex-tool demo DIR       a demo queue of pictures of every type\n"
    "       lumadex-tool gamma-picture FILE.pcx\n"
    "                                   the gamma calibration picture\n"
    "       lumadex-tool --version      the version\n"
    "Every command takes --help (or -h) anywhere before a lone \"--\".\n";


// The saver program beside this one (installed), else the build tree's,
// else the one on the PATH.
std::string saverProgram() {
  const std::string sibling = lumadex::platform::ProgramDir() + "/lumadex32";
  // X_OK asks whether the file can be run, not just whether it exists.
  if (::access(sibling.c_str(), X_OK) == 0) return sibling;
  if (::access(LUMADEX32_BUILD_PROGRAM, X_OK) == 0) return LUMADEX32_BUILD_PROGRAM;
  return "lumadex32";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumadex;
  // Runs first, before any stream is written or any store is opened.
  platform::KeepStandardDescriptorsOpen();
  std::vector<std::string> args(argv + 1, argv + argc);
  // No words at all is a usage error (stderr, 2); asking for help is a success (stdout, 0).
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    std::cout << "lumadex-tool " << LUMADEX_VERSION << "\n";
    return 0;
  }
  std::string group = args[0];
  // The group word is removed, so each subcommand sees only the words after it.
  args.erase(args.begin());
  // Help is asked for wherever it stands, before any word is taken for a
  // path or a value ("--" ends the options).
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      // All other words are dropped. For example "queue list a.qu2 -h" reaches the queue command
      // as just {"--help"}, while "-h" after "--" stays an ordinary word.
      args = {"--help"};
      break;
    }
  }
  // Both stores are opened for every group, including those that never use them. Only the user
  // store is given the password-damage callback.
  platform::FileRegistryStore user(platform::UserStorePath(), "HKEY_CURRENT_USER", platform::RecordPasswordDamage);
  platform::FileRegistryStore machine(platform::MachineStorePath(platform::ProgramDir(), LUMADEX_BUILD_MACHINE_STORE),
                                      "HKEY_LOCAL_MACHINE");
  platform::Registry reg{user, machine};
  if (group == "settings") return tool::RunSettingsCommand(args, reg, std::cout, std::cerr);
  if (group == "password") return tool::RunPasswordCommand(args, reg, tool::ReadSecretFromTerminal, std::cout, std::cerr,
                                                               platform::PasswordCopyPath());
  if (group == "queue") return tool::RunQueueCommand(args, std::cout, std::cerr, &reg);
  if (group == "migrate") return tool::RunMigrateCommand(args, reg, std::cout, std::cerr);
  if (group == "desktop") {
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An unset or empty HOME falls back to "/".
    const std::string homeDir = home && *home ? home : "/";
    // XDG_CONFIG_HOME counts only when it is an absolute path. An unset, empty or relative value
    // gives HOME/.config instead.
    const std::string configDir = config && *config == '/' ? config : homeDir + "/.config";
    return tool::RunDesktopCommand(args, homeDir, configDir, saverProgram(), tool::SystemDesktopFacts(), std::cout,
                                   std::cerr);
  }
  if (group == "image") return tool::RunImageCommand(args, std::cout, std::cerr);
  if (group == "demo") return tool::RunDemoCommand(args, std::cout, std::cerr);
  if (group == "gamma-picture") return tool::RunGammaPictureCommand(args, std::cout, std::cerr);
  // Any other first word is a usage error and gets the full usage text.
  std::cerr << "lumadex-tool: unknown command '" << group << "'\n" << kUsage;
  return 2;
}
