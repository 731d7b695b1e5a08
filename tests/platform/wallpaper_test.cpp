// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wallpaper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>

#include "platform/bmp_reader.h"
#include "platform/bmp_writer.h"
#include "platform/desktop_commands.h"
#include "support/temp_dir.h"

namespace lumadex::platform {
namespace {

using lumadex::testing::ReadText;
using lumadex::testing::TempDir;
using lumadex::testing::WriteText;

constexpr std::array<std::uint32_t, 6> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x102030};
// The picture is 3 wide and 2 high, with the same six colours as the root-window test.
const PixelView kPicture{kPixels.data(), 3, 2, 3};

// Each Stores starts with empty registry stores. desktop() reads one value from the current user's
// desktop key.
struct Stores {
  MemoryRegistryStore user, machine;
  Registry reg{user, machine};
  std::string desktop(const char* name) { return ReadRegistryValue(reg, RegRoot::CurrentUser, kDesktopKey, name); }
};

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  // This remembers the previous value, or its absence, before changing it. A nullopt value unsets
  // the variable.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    // An empty old_ means the variable was unset before, so it is unset again. name_ is kept as a
    // pointer, so the name must outlive the object, as the string literals used here do.
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WriteWallpaperFile, StoresDesktopValuesAndTheBitmap) {
  TempDir dir;
  Stores s;
  std::string path = dir.file("data/ostrel32.bmp");
  // A tile flag of -1 is stored as "1", and 0 is stored as "0", as the second write shows.
  ASSERT_TRUE(WriteWallpaperFile(s.reg, &kPicture, 0, 0, -1, path));
  EXPECT_EQ(s.desktop("TileWallpaper"), "1");
  EXPECT_EQ(s.desktop("wallpaperoriginx"), "0");
  EXPECT_EQ(s.desktop("wallpaperoriginy"), "0");
  // The origin values keep the lower-case names the desktop writes them with.
  EXPECT_EQ(s.user.tree.keys.at(kDesktopKey).values.at("WALLPAPERORIGINX").first, "wallpaperoriginx");
  BmpResult back = ReadBmpFile(path, 100);
  ASSERT_TRUE(std::holds_alternative<OwnedPicture>(back));
  EXPECT_EQ(std::get<OwnedPicture>(back).pixels, std::vector<std::uint32_t>(kPixels.begin(), kPixels.end()));

  // A second picture replaces the file and the values.
  const std::array<std::uint32_t, 1> one = {0xABCDEF};
  const PixelView single{one.data(), 1, 1, 1};
  // Writing again to the same path replaces the file's pixels and all three registry values.
  ASSERT_TRUE(WriteWallpaperFile(s.reg, &single, 12, 345, 0, path));
  EXPECT_EQ(s.desktop("TileWallpaper"), "0");
  EXPECT_EQ(s.desktop("wallpaperoriginx"), "12");
  EXPECT_EQ(s.desktop("wallpaperoriginy"), "345");
  EXPECT_EQ(std::get<OwnedPicture>(ReadBmpFile(path, 100)).pixels, std::vector<std::uint32_t>{0xABCDEF});
}

TEST(WriteWallpaperFile, WithoutAPictureTouchesNothing) {
  TempDir dir;
  Stores s;
  std::string path = dir.file("ostrel32.bmp");
  const PixelView empty{nullptr, 0, 0, 0};
  // A null picture and a zero-sized picture both count as success. They write no registry key and
  // no file.
  EXPECT_TRUE(WriteWallpaperFile(s.reg, nullptr, 5, 5, -1, path));
  EXPECT_TRUE(WriteWallpaperFile(s.reg, &empty, 5, 5, -1, path));
  EXPECT_TRUE(s.user.tree.keys.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteWallpaperFile, ReportsAFileThatCannotBeStored) {
  TempDir dir;
  Stores s;
  WriteText(dir.file("blocker"), "a file where a folder should be");
  // The parent of the target is a regular file, so the bitmap cannot be stored. The registry
  // values are written even so.
  EXPECT_FALSE(WriteWallpaperFile(s.reg, &kPicture, 1, 2, 0, dir.file("blocker/ostrel32.bmp")));
  EXPECT_EQ(s.desktop("wallpaperoriginx"), "1");
}

// A stand-in for a desktop's settings tool: appends its name and arguments,
// each ended by a NUL byte, and a byte 1 that ends the call, to the log.
void fakeTool(const TempDir& dir, const std::string& name, const std::string& extra = "") {
  // The script writes its basename and each argument, each followed by a NUL, then byte 1 to end
  // the call. It exits with LUMADEX_FAKE_STATUS, or 0 if that is unset. extra runs first, for
  // tools that must print something.
  std::string path = dir.file("bin/" + name);
  WriteText(path, "#!/bin/sh\n" + extra +
                      "printf '%s\\0' \"$(basename \"$0\")\" \"$@\" >> \"$LUMADEX_FAKE_LOG\"\n"
                      "printf '\\001' >> \"$LUMADEX_FAKE_LOG\"\n"
                      "exit \"${LUMADEX_FAKE_STATUS:-0}\"\n");
  ::chmod(path.c_str(), 0755);
}

// The log is split on byte 1 into calls, and each call is split on NUL into arguments. For
// example, "gsettings\0set\0\1" reads back as {"gsettings", "set"}, and "\0" alone reads back as
// one empty argument.
std::vector<Argv> readLog(const std::string& path) {
  std::vector<Argv> calls;
  std::string text = ReadText(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\1', start);
    std::string line = text.substr(start, end - start);
    // If no byte 1 follows, the remaining text is taken as the last call.
    start = end == std::string::npos ? text.size() : end + 1;
    Argv argv;
    for (size_t p = 0; p < line.size();) {
      size_t nul = line.find('\0', p);
      if (nul == std::string::npos) nul = line.size();
      argv.push_back(line.substr(p, nul - p));
      p = nul + 1;
    }
    calls.push_back(argv);
  }
  return calls;
}

// A folder whose name a shell would split, unquote and run.
std::string awkwardFolder(const TempDir& dir) { return dir.file("my pictures 'it\"s'; touch HACKED; $(id)"); }

// SetUp places the fake tools' folder first on PATH, so they shadow any real tools. The EnvVar
// members are optional so they can be emplaced in SetUp, and their destructors restore the
// environment when the fixture is destroyed.
class DesktopTools : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.file("bin"));
    std::filesystem::create_directories(folder_);
    log_ = dir_.file("calls.log");
    path_.emplace("PATH", dir_.file("bin") + ":" + std::getenv("PATH"));
    logVar_.emplace("LUMADEX_FAKE_LOG", log_);
    // With DISPLAY unset, a failed desktop tool has no root-window route to fall back to.
    display_.emplace("DISPLAY", std::nullopt);  // no root window to fall back on
  }
  TempDir dir_;
  // dir_ is declared before folder_ and bitmap_, so it already exists when they are computed from
  // it.
  std::string folder_ = awkwardFolder(dir_);
  std::string bitmap_ = folder_ + "/ostrel32.bmp";
  std::string log_;
  std::optional<EnvVar> path_, logVar_, display_;
  Stores stores_;
};

TEST_F(DesktopTools, GnomeGetsTheFileUriAndPlacementThroughGsettings) {
  fakeTool(dir_, "gsettings");
  EnvVar desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  // The tile flag selects 'wallpaper' as the picture options. The URI is wrapped in single quotes
  // as a GVariant string literal.
  EXPECT_EQ(ApplyWallpaper(stores_.reg, bitmap_, true, 10, 20), WallpaperRoute::DesktopSetting);
  const std::string uri = "'" + FileUri(bitmap_) + "'";
  const std::vector<Argv> expected = {
      {"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri},
      {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri},
      {"gsettings", "set", "org.gnome.desktop.background", "picture-options", "'wallpaper'"},
  };
  EXPECT_EQ(readLog(log_), expected);
  EXPECT_EQ(stores_.desktop("Wallpaper"), bitmap_);
  // The awkward name must never have been run as a command, either in the temporary folder or in
  // the working folder.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("HACKED")));
  EXPECT_FALSE(std::filesystem::exists("HACKED"));
}

// A desktop tool can only centre an untiled picture: one with an origin is
// handed over placed at its origin on a screen-sized bitmap.
TEST_F(DesktopTools, AnUntiledPictureWithAnOriginIsPlacedOnAScreenSizedBitmap) {
  fakeTool(dir_, "gsettings");
  EnvVar desktop("XDG_CURRENT_DESKTOP", "GNOME");
  // A 4×3 red picture is placed on a 32×24 blue screen. Its origin of 10,20 puts its pixels at x
  // 10 to 13 and y 20 to 22.
  std::vector<std::uint32_t> red(4 * 3, 0xFF0000);
  PixelView picture{red.data(), 4, 3, 4};
  ASSERT_TRUE(WriteBmpFile(bitmap_, picture));
  WallpaperOptions options;
  options.screenWidth = 32;
  options.screenHeight = 24;
  options.background = 0x0000FF;
  EXPECT_EQ(ApplyWallpaper(stores_.reg, bitmap_, false, 10, 20, options), WallpaperRoute::DesktopSetting);
  const std::string placed = PlacedWallpaperPath(bitmap_);
  std::vector<Argv> calls = readLog(log_);
  ASSERT_FALSE(calls.empty());
  // The tool is given the placed file, not the original bitmap.
  EXPECT_EQ(calls[0].back(), "'" + FileUri(placed) + "'");
  EXPECT_EQ(stores_.desktop("Wallpaper"), bitmap_);  // our own record keeps the picture and its origin
  BmpResult read = ReadBmpFile(placed, 1u << 20);
  const auto* p = std::get_if<OwnedPicture>(&read);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->width, 32);
  ASSERT_EQ(p->height, 24);
  EXPECT_EQ(p->view().at(10, 20), 0xFF0000u);
  EXPECT_EQ(p->view().at(13, 22), 0xFF0000u);
  // The pixel just left of the origin and the pixel at the screen corner keep the background
  // colour.
  EXPECT_EQ(p->view().at(9, 20), 0x0000FFu);
  EXPECT_EQ(p->view().at(0, 0), 0x0000FFu);
  // A centred picture (origin 0, 0) goes as it is.
  ::truncate(log_.c_str(), 0);
  EXPECT_EQ(ApplyWallpaper(stores_.reg, bitmap_, false, 0, 0, options), WallpaperRoute::DesktopSetting);
  EXPECT_EQ(readLog(log_)[0].back(), "'" + FileUri(bitmap_) + "'");
}

TEST_F(DesktopTools, MateGetsThePlainPathAsAQuotedString) {
  fakeTool(dir_, "gsettings");
  EnvVar desktop("XDG_CURRENT_DESKTOP", "MATE");
  EXPECT_EQ(ApplyWallpaper(stores_.reg, bitmap_, false, 0, 0), WallpaperRoute::DesktopSetting);
  auto calls = readLog(log_);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Argv{"gsettings", "set", "org.mate.background", "picture-filename",
                            "'" + dir_.file("my pictures \\'it\"s\\'; touch HACKED; $(id)/ostrel32.bmp'")}));
  EXPECT_EQ(calls[1], (Argv{"gsettings", "set", "org.mate.background", "picture-options", "'centered'"}));
}

TEST_F(DesktopTools, XfceSetsEveryMonitorsImageAndStyle) {
  // The list request comes as --channel xfce4-desktop --list, so $3 is --list. The fake then
  // prints properties for two monitor folders and one unrelated property.
  fakeTool(dir_, "xfconf-query",
           "if [ \"$3\" = --list ]; then\n"
           "  printf '/backdrop/screen0/monitorVirtual-1/workspace0/last-image\\n'\n"
           "  printf '/backdrop/screen0/monitorVirtual-1/workspace0/image-style\\n'\n"
           "  printf '/backdrop/screen0/monitorHDMI-1/workspace0/last-image\\n/desktop-icons/style\\n'\n"
           "fi\n");
  EnvVar desktop("XDG_CURRENT_DESKTOP", "XFCE");
  EXPECT_EQ(ApplyWallpaper(stores_.reg, bitmap_, false, 0, 0), WallpaperRoute::DesktopSetting);
  const std::string a = "/backdrop/screen0/monitorVirtual-1/workspace0/";
  const std::string b = "/backdrop/screen0/monitorHDMI-1/workspace0/";
  // For each monitor folder that has any backdrop property, both last-image and image-style are
  // set. The HDMI folder listed only last-image but still gets both. /desktop-icons/style is left
  // untouched.
  const std::vector<Argv> expected = {
      {"xfconf-query", "--channel", "xfce4-desktop", "--list"},
      {"xfconf-query", "--channel", "xfce4-desktop", "--property", a + "last-image", "--set", bitmap_},
      {"xfconf-query", "--channel", "xfce4-desktop", "--property", a + "image-style", "--set", "1"},
      {"xfconf-query", "--channel", "xfce4-desktop", "--property", b + "last-image", "--set", bitmap_},
      {"xfconf-query", "--channel", "xfce4-desktop", "--property", b + "image-style", "--set", "1"},
  };
  EXPECT_EQ(readLog(log_), expected);
}

TEST_F(DesktopTools, PlasmaGetsAScriptWithTheEscapedUri) {
  fakeTool(dir_, "dbus-send");
  EnvVar desktop("XDG_CURRENT_DESKTOP", "KDE");
  EXPECT_EQ(ApplyWallpaper(stores_.reg, bitmap_, true, 0, 0), WallpaperRoute::DesktopSetting);
  auto calls = readLog(log_);
  ASSERT_EQ(calls.size(), 1u);
  // The script is the seventh and final argument. It is prefixed with string:, and the URI is
  // placed inside a double-quoted script string.
  ASSERT_EQ(calls[0].size(), 7u);
  EXPECT_EQ(Argv(calls[0].begin(), calls[0].begin() + 6),
            (Argv{"dbus-send", "--session", "--type=method_call", "--dest=org.kde.plasmashell", "/PlasmaShell",
                  "org.kde.PlasmaShell.evaluateScript"}));
  const std::string& script = calls[0][6];
  EXPECT_EQ(script.rfind("string:", 0), 0u);
  EXPECT_NE(script.find("d.writeConfig(\"Image\", \"" + FileUri(bitmap_) + "\");"), std::string::npos) << script;
  EXPECT_NE(script.find("d.writeConfig(\"FillMode\", 3);"), std::string::npos);
}

TEST_F(DesktopTools, AFailingToolWithoutADisplayFailsAfterRecordingTheChoice) {
  fakeTool(dir_, "gsettings");
  // The family is Cinnamon, and every tool call exits with status 1.
  EnvVar desktop("XDG_CURRENT_DESKTOP", "X-Cinnamon");
  EnvVar status("LUMADEX_FAKE_STATUS", "1");
  // The first gsettings call is refused, so no further calls follow. With no display there is no
  // root-window fallback either, so the result is Failed.
  EXPECT_EQ(ApplyWallpaper(stores_.reg, bitmap_, false, 0, 0), WallpaperRoute::Failed);
  auto calls = readLog(log_);
  ASSERT_EQ(calls.size(), 1u);  // the rest is not tried once the picture is refused
  EXPECT_EQ(calls[0], (Argv{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri",
                            "'" + FileUri(bitmap_) + "'"}));
  // The Wallpaper value is recorded before the tools are tried, so it stays set even when they
  // fail.
  EXPECT_EQ(stores_.desktop("Wallpaper"), bitmap_);
}

TEST(DesktopCommands, FamilyFromTheDesktopList) {
  struct Row {
    const char* value;
    DesktopFamily family;
  };
  // The value is a colon-separated list, and any entry may decide the family. Matching ignores
  // case, as "kde" shows, and Unity counts as Gnome. Unknown names, an empty value and separators
  // alone give None.
  for (const Row& row : {Row{"GNOME", DesktopFamily::Gnome}, Row{"ubuntu:GNOME", DesktopFamily::Gnome},
                         Row{"Budgie:GNOME", DesktopFamily::Gnome}, Row{"Unity", DesktopFamily::Gnome},
                         Row{"X-Cinnamon", DesktopFamily::Cinnamon}, Row{"MATE", DesktopFamily::Mate},
                         Row{"XFCE", DesktopFamily::Xfce}, Row{"KDE", DesktopFamily::Plasma},
                         Row{"kde", DesktopFamily::Plasma}, Row{"LXQt", DesktopFamily::None},
                         Row{"", DesktopFamily::None}, Row{"::", DesktopFamily::None}})
    EXPECT_EQ(DesktopFamilyOf(row.value), row.family) << row.value;
}

TEST(DesktopCommands, QuotingOfUrisAndLiterals) {
  // Spaces, quotes, semicolons and percent signs are percent-encoded. Each byte of a non-ASCII
  // character is encoded separately.
  EXPECT_EQ(FileUri("/home/ann/My Pictures/a'b;c%.bmp"), "file:///home/ann/My%20Pictures/a%27b%3Bc%25.bmp");
  EXPECT_EQ(FileUri("/d\xC3\xA9j\xC3\xA0/x.bmp"), "file:///d%C3%A9j%C3%A0/x.bmp");
  // GVariantString escapes quote and backslash with a backslash and writes a newline as \x0A.
  // ScriptString does the same inside double quotes, escaping the double quote instead.
  EXPECT_EQ(GVariantString("it's a \\ path\n"), "'it\\'s a \\\\ path\\x0A'");
  EXPECT_EQ(ScriptString("say \"hi\"\\\n"), "\"say \\\"hi\\\"\\\\\\x0A\"");
}

}  // namespace
}  // namespace lumadex::platform
