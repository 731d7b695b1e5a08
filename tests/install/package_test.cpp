// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package, built from this build tree: its files are exactly what
// an install puts in place, lintian finds nothing down to its pedantic tags,
// and the programs unpacked from it work: the tool makes a queue, and the
// saver as an XScreenSaver-style module draws it on an X server of the
// test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "support/private_x.h"
#include "support/temp_dir.h"

namespace lumadex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a shell command; its exit status and what it printed.
std::pair<int, std::string> shell(const std::string& command) {
  std::string output;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, ""};
  std::array<char, 4096> buf;
  while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
  const int status = ::pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

std::set<std::string> filesUnder(const std::string& root) {
  std::set<std::string> files;
  for (const auto& f : fs::recursive_directory_iterator(root))
    if (!f.is_directory()) files.insert("/" + fs::relative(f.path(), root).string());
  return files;
}

// Installs of the build tree rewrite its install manifest, which
// "make uninstall" reads; the manifest of a real install is put back.
class KeptManifest {
 public:
  explicit KeptManifest(std::string path) : path_(std::move(path)) {
    if (fs::exists(path_)) saved_ = testing::ReadText(path_), had_ = true;
  }
  ~KeptManifest() {
    std::error_code ec;
    if (had_) testing::WriteText(path_, saved_);
    else fs::remove(path_, ec);
  }

 private:
  std::string path_, saved_;
  bool had_ = false;
};

TEST(DebianPackage, HoldsTheInstallPassesLintianAndItsProgramsRun) {
  testing::TempDir dir;
  const std::string build = LUMADEX_BUILD_DIR;
  KeptManifest manifest(build + "/install_manifest.txt");
  auto [status, out] = shell("cd " + shellQuoted(build) + " && cpack -G DEB -B " + shellQuoted(dir.file("pkg")));
  ASSERT_EQ(status, 0) << out;
  std::string deb;
  for (const auto& f : fs::directory_iterator(dir.file("pkg")))
    if (f.path().extension() == ".deb") deb = f.path().string();
  ASSERT_FALSE(deb.empty()) << out;

  // The package's files against an install of the same tree under /usr.
  std::tie(status, out) = shell("DESTDIR=" + shellQuoted(dir.file("stage")) + " cmake --install " + shellQuoted(build) +
                                " --prefix /usr");
  ASSERT_EQ(status, 0) << out;
  std::tie(status, out) = shell("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(dir.file("root")));
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(filesUnder(dir.file("root")), filesUnder(dir.file("stage")));

  std::tie(status, out) = shell("dpkg-deb -f " + shellQuoted(deb) + " Depends");
  EXPECT_NE(out.find("libqt6gui6"), std::string::npos) << out;  // computed from the binaries
  EXPECT_NE(out.find("libtiff"), std::string::npos) << out;     // from the codec modules
  EXPECT_NE(out.find("libheif"), std::string::npos) << out;
  EXPECT_NE(out.find("qt6-qpa-plugins"), std::string::npos) << out;

  if (shell("command -v lintian").first == 0) {
    // Clean down to the pedantic tags; the hardening tags among them show
    // a build without the distributions' flags.
    std::tie(status, out) = shell("lintian --pedantic --fail-on error,warning,pedantic " + shellQuoted(deb) + " 2>&1");
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("hardening-"), std::string::npos) << out;
  }

  // The unpacked programs, with settings of the test's own. The package's
  // machine-wide store names /usr/share/lumadex32/support, where nothing
  // is installed here; a store of the same form names the unpacked folder.
  std::string machine = testing::ReadText(dir.file("root/usr/share/lumadex32/machine.reg"));
  const std::string installed = "\"/usr/share/lumadex32/support\"";
  ASSERT_NE(machine.find(installed), std::string::npos) << machine;
  machine.replace(machine.find(installed), installed.size(), "\"" + dir.file("root/usr/share/lumadex32/support") + "\"");
  testing::WriteText(dir.file("machine.reg"), machine);
  const std::string env = "env XDG_CONFIG_HOME=" + shellQuoted(dir.file("config")) + " XDG_DATA_HOME=" +
                          shellQuoted(dir.file("data")) + " LUMADEX32_MACHINE_STORE=" +
                          shellQuoted(dir.file("machine.reg")) + " ";
  const std::string tool = env + shellQuoted(dir.file("root/usr/bin/lumadex-tool")) + " ";
  std::tie(status, out) = shell(tool + "queue new " + shellQuoted(dir.file("empty.qu2")));
  EXPECT_EQ(status, 0) << out;
  std::tie(status, out) = shell(tool + "demo " + shellQuoted(dir.file("demo")));
  ASSERT_EQ(status, 0) << out;
  for (const std::string& set : {"QueueName " + shellQuoted(dir.file("demo/demo.qu2")), std::string("EffectNumber 0"),
                                 std::string("EnterImage Next"), std::string("Background Desktop")}) {
    std::tie(status, out) = shell(tool + "settings set " + set);
    ASSERT_EQ(status, 0) << out;
  }

  testing::PrivateXServer server;
  const std::string display = server.start();
  if (display.empty()) GTEST_SKIP() << "Xvfb could not be started";
  testing::ScreenReader screen(display);
  ASSERT_TRUE(screen.ok());
  const pid_t saver = ::fork();
  if (saver == 0) {
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    ::setenv("LUMADEX32_MACHINE_STORE", dir.file("machine.reg").c_str(), 1);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("PULSE_SERVER");
    if (FILE* f = std::freopen(dir.file("saver.log").c_str(), "w", stderr)) (void)f;
    const std::string program = dir.file("root/usr/bin/lumadex32");
    ::execl(program.c_str(), program.c_str(), "-root", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The root window of a fresh server is black; the module covers it with
  // its first picture (tiled, or centred on the desktop colour).
  bool drawn = false;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!drawn && std::chrono::steady_clock::now() < end) {
    for (auto [x, y] : {std::pair{3, 3}, {screen.width() / 2, screen.height() / 2}})
      drawn = drawn || !testing::Near(screen.pixel(x, y), {0, 0, 0});
    if (!drawn) std::this_thread::sleep_for(100ms);
  }
  ::kill(saver, SIGTERM);
  ::waitpid(saver, nullptr, 0);
  EXPECT_TRUE(drawn) << testing::ReadText(dir.file("saver.log"));
}

}  // namespace
}  // namespace lumadex
