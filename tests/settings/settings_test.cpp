// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/profile.h"
#include "support/temp_dir.h"

namespace lumadex::settings {
namespace {

using platform::MemoryRegistryStore;
using platform::RegValue;

// The fixture has a 1024 x 768 screen, a fixed install path and the saver run mode, and a registry
// built from two in-memory stores. The screen size bounds the origin values below.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    env.screenWidthPx = 1024;
    env.screenHeightPx = 768;
    env.installPath = "/opt/lumadex";
    env.runMode = RunMode::Saver;
  }
  // The value stays in the user store, so every later load in the same test sees it too.
  void own(const char* name, const char* text) { WriteOwnSetting(reg, env, name, text); }
  // Each load starts from fresh SettingsValues and reads the general settings, then the saver's,
  // from the registry and a win.ini in the temporary folder.
  SettingsValues load() {
    SettingsValues v;
    SettingsSource src{reg, dir.file("win.ini")};
    LoadGeneralSettings(src, env, v);
    LoadSaverSettings(src, env, v);
    return v;
  }
  // Loads with one value of our section set to `text`.
  SettingsValues with(const char* name, const char* text) {
    own(name, text);
    return load();
  }

  lumadex::testing::TempDir dir;
  MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  Environment env;
};

TEST_F(SettingsTest, AnEmptyStoreGivesTheDefaults) {
  SettingsValues v = load();
  EXPECT_EQ(v.backgroundIsDesktop, -1);
  // The colour is packed as R + 256 * G + 65536 * B: grey 192 gives 192 + 49152 + 12582912 =
  // 12632256.
  EXPECT_EQ(v.backgroundColor, 192 + 256 * 192 + 65536 * 192);
  EXPECT_EQ(v.effectCount, 15);
  // Positions 1 to 15 hold their own number; position 0 is not checked here.
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(v.effectList[i], i);
  EXPECT_EQ(v.enterImage, 2);
  EXPECT_EQ(v.timerOff, 0);
  EXPECT_EQ(v.mouseSensitivity, 6);
  EXPECT_EQ(v.changeSeconds, 20);
  EXPECT_EQ(v.setWallpaper, 0);
  EXPECT_EQ(v.useCommonPalette, 0);
  EXPECT_EQ(v.usePassword, 0);
  EXPECT_FLOAT_EQ(v.gammaCorrection, 1.0f);
  EXPECT_EQ(v.defaultOriginX, 0);
  EXPECT_EQ(v.defaultOriginY, 0);
  EXPECT_EQ(v.animatePreview, -1);
  EXPECT_EQ(v.useGreenTime, 0);
  EXPECT_EQ(v.greenTime, 60);
  // The sound folder defaults to the install path.
  EXPECT_EQ(v.soundPath, "/opt/lumadex");
  EXPECT_EQ(v.paintTarget, 1);
}

TEST_F(SettingsTest, NumbersAreRoundedAndLimited) {
  // A pointer to an Int16 member lets one loop check a different field on each row.
  struct Case { const char* name; const char* text; Int16 SettingsValues::*field; int expected; };
  // SCTime is rounded half to even (20.5 to 20, 21.5 to 22), then held to 1..6000, and text that
  // is not a number counts as 0 before the limit. MouseSensitivity is held to 2..25 and
  // EffectNumber to 0..15. The origins are held to 0 and the screen's width or height. GreenTime
  // is not held at all, and a value too big for 16 bits leaves the field as it was.
  const Case rows[] = {
      {"SCTime", "abc", &SettingsValues::changeSeconds, 1},
      {"SCTime", "0", &SettingsValues::changeSeconds, 1},
      {"SCTime", "0.4", &SettingsValues::changeSeconds, 1},
      {"SCTime", "20.5", &SettingsValues::changeSeconds, 20},
      {"SCTime", "21.5", &SettingsValues::changeSeconds, 22},
      {"SCTime", "6001", &SettingsValues::changeSeconds, 6000},
      {"SCTime", "99999999", &SettingsValues::changeSeconds, 6000},
      {"MouseSensitivity", "abc", &SettingsValues::mouseSensitivity, 2},
      {"MouseSensitivity", "26", &SettingsValues::mouseSensitivity, 25},
      {"EffectNumber", "abc", &SettingsValues::effectCount, 0},
      {"EffectNumber", "-3", &SettingsValues::effectCount, 0},
      {"EffectNumber", "40", &SettingsValues::effectCount, 15},
      {"DefaultWallpaperOriginX", "5000", &SettingsValues::defaultOriginX, 1024},
      {"DefaultWallpaperOriginX", "-5", &SettingsValues::defaultOriginX, 0},
      {"DefaultWallpaperOriginY", "700", &SettingsValues::defaultOriginY, 700},
      {"DefaultWallpaperOriginY", "769", &SettingsValues::defaultOriginY, 768},
      {"GreenTime", "600000", &SettingsValues::greenTime, 60},  // too big for 16 bits: step skipped
      {"GreenTime", "-4", &SettingsValues::greenTime, -4},     // not limited on reading
      {"GreenTime", "x", &SettingsValues::greenTime, 0},
  };
  for (const auto& r : rows) {
    // Clearing the user store leaves each row with only its own value.
    user.tree = {};
    SettingsValues v;
    // This is preset so the 600000 row can show that the field keeps its earlier value.
    v.greenTime = 60;  // what an earlier load left
    own(r.name, r.text);
    SettingsSource src{reg, dir.file("win.ini")};
    LoadGeneralSettings(src, env, v);
    LoadSaverSettings(src, env, v);
    EXPECT_EQ(v.*(r.field), r.expected) << r.name << "=" << r.text;
  }
}

// Gamma must lie in 0.01..2. Anything outside that range, 0, or text that is not a number gives
// 1.0.
TEST_F(SettingsTest, GammaLimits) {
  struct Row { const char* text; float expected; };
  for (Row r : {Row{"2", 2.0f}, {"0", 1.0f}, {"0.01", 0.01f}, {"0.009", 1.0f}, {"2.01", 1.0f}, {"1.37", 1.37f},
                {"junk", 1.0f}}) {
    EXPECT_FLOAT_EQ(with("GammaCorrection", r.text).gammaCorrection, r.expected) << r.text;
  }
}

TEST_F(SettingsTest, FlagRulesDiffer) {
  struct Row { const char* text; bool showPreview; bool setWallpaper; bool autoPreview; };
  // The same text reads differently per key. ShowPreview is true for -1, True, yes and -1.2 but
  // not for 1 or ON. SetWallpaper and UseCommonPalette are true for 1, -1, True and yes.
  // AutoPreview is true for all but False and -1.2.
  const Row rows[] = {
      {"1", false, true, true},   {"-1", true, true, true},     {"ON", false, false, true},
      {"on", false, false, true}, {"True", true, true, true},   {"yes", true, true, true},
      {"False", false, false, false}, {"-1.2", true, false, false},
  };
  // The rows run as the configuration window so that AutoPreview, a configuration-only flag, is
  // read.
  env.runMode = RunMode::Configure;
  for (const auto& r : rows) {
    own("ShowPreview", r.text);
    own("SetWallpaper", r.text);
    own("UseCommonPalette", r.text);
    own("AutoPreview", r.text);
    SettingsValues v = load();
    EXPECT_EQ(v.animatePreview != 0, r.showPreview) << r.text;
    EXPECT_EQ(v.setWallpaper != 0, r.setWallpaper) << r.text;
    EXPECT_EQ(v.useCommonPalette != 0, r.setWallpaper) << r.text;
    EXPECT_EQ(v.autoPreview != 0, r.autoPreview) << r.text;
  }
  // A number too large to judge makes these two flags true.
  EXPECT_EQ(with("UseGreenTime", "99999").useGreenTime, -1);
}

TEST_F(SettingsTest, MonitorAndSlideshowFlags) {
  // Pictures on every monitor unless switched off; the slideshow keys and
  // the sync of followed folders at start only when switched on. All read
  // like "SetWallpaper".
  SettingsValues v = load();
  // With nothing stored, only the monitor flag starts on.
  EXPECT_EQ(v.picturesOnEveryMonitor, -1);
  EXPECT_EQ(v.slideshowKeys, 0);
  EXPECT_EQ(v.syncFoldersAtStart, 0);
  struct Row { const char* text; bool on; };
  for (Row r : {Row{"True", true}, {"False", false}, {"1", true}, {"0", false}, {"yes", true}, {"junk", false}}) {
    own("PicturesOnEveryMonitor", r.text);
    own("SlideshowKeys", r.text);
    own("SyncFoldersAtStart", r.text);
    v = load();
    EXPECT_EQ(v.syncFoldersAtStart != 0, r.on) << r.text;
    EXPECT_EQ(v.picturesOnEveryMonitor != 0, r.on) << r.text;
    EXPECT_EQ(v.slideshowKeys != 0, r.on) << r.text;
  }
}

// In saver mode the stored "True" is ignored and the field stays 0; the configuration window reads
// it as -1.
TEST_F(SettingsTest, ConfigurationOnlyFlagsAreLeftAloneElsewhere) {
  own("TruncateFileName", "True");
  own("AutoPreview", "ON");
  EXPECT_EQ(load().truncateFileName, 0);
  env.runMode = RunMode::Configure;
  SettingsValues v = load();
  EXPECT_EQ(v.truncateFileName, -1);
  EXPECT_EQ(v.autoPreview, -1);
}

TEST_F(SettingsTest, EffectListReading) {
  own("EffectNumber", "2");
  // EffectNumber 2 with "3 8 " fills positions 1 and 2 from the text.
  SettingsValues v = with("ChangeEffect", "3 8 ");
  EXPECT_EQ(v.effectCount, 2);
  EXPECT_EQ(v.effectList[1], 3);
  EXPECT_EQ(v.effectList[2], 8);

  struct Row { const char* text; int count; std::array<Int16, 5> first; };
  const Row rows[] = {
      {"3 8 ", 3, {0, 3, 8, 0, 0}},     // fewer numbers than the count: zeros
      {"5", 3, {0, 5, 0, 0, 0}},
      {"7 9 ", 0, {7, 0, 0, 0, 0}},     // count 0: the whole text goes to position 0
      {"1 2 3 4 ", 4, {0, 1, 2, 3, 4}},
      {"", 2, {0, 0, 0, 0, 0}},
  };
  for (const auto& r : rows) {
    // Only the first five positions are checked; the count limits how many numbers are taken.
    auto list = ParseEffectList(r.text, static_cast<Int16>(r.count));
    for (size_t i = 0; i < r.first.size(); ++i) EXPECT_EQ(list[i], r.first[i]) << r.text << " @" << i;
  }
}

TEST_F(SettingsTest, BackgroundAndEnterImageAreCaseSensitive) {
  // Only "Desktop" with a capital D selects the desktop; "desktop" clears both the colour and the
  // flag.
  EXPECT_EQ(with("Background", "desktop").backgroundColor, 0);
  EXPECT_EQ(with("Background", "desktop").backgroundIsDesktop, 0);
  EXPECT_EQ(with("Background", "Desktop").backgroundIsDesktop, -1);
  struct Row { const char* text; int value; };
  // EnterImage is 0 only for "None" and 2 only for "Next"; any other text, even "next" or empty,
  // gives 1.
  for (Row r : {Row{"None", 0}, {"Next", 2}, {"Current", 1}, {"next", 1}, {"Nxet", 1}, {"", 1}}) {
    EXPECT_EQ(with("EnterImage", r.text).enterImage, r.value) << r.text;
  }
  // The timer is off only for the exact text "off".
  EXPECT_EQ(with("EnterTimer", "off").timerOff, 1);
  EXPECT_EQ(with("EnterTimer", "Of").timerOff, 0);
}

TEST_F(SettingsTest, DesktopColourFromTheInitialisationFile) {
  ASSERT_TRUE(platform::WriteProfileString(dir.file("win.ini"), "Colors", "Background", "0 128 255"));
  // "0 128 255" packs as 0 + 256 * 128 + 65536 * 255 = 16744448. A missing third number counts as
  // 0, and junk gives 0.
  EXPECT_EQ(load().desktopColor, 16744448);
  EXPECT_EQ(ParseDesktopColor("10 20"), 10 + 256 * 20);
  EXPECT_EQ(ParseDesktopColor("junk"), 0);
}

TEST_F(SettingsTest, PasswordSwitchReading) {
  // The password switch is read from the user store's desktop key, whether it is a DWORD or the
  // string "1"; any non-zero DWORD counts as set.
  auto set = [&](RegValue v) { user.tree.set("Control Panel\\Desktop", "ScreenSaveUsePassword", v); };
  set(RegValue::fromDword(1));
  EXPECT_EQ(load().usePassword, 1);
  set(RegValue::fromDword(0));
  EXPECT_EQ(load().usePassword, 0);
  set(RegValue::fromString("1"));
  EXPECT_EQ(load().usePassword, 1);
  set(RegValue::fromDword(0xFFFFFFFFu));
  EXPECT_NE(load().usePassword, 0);
  user.tree = {};
  EXPECT_EQ(load().usePassword, 0);
  // A store that could not be read is never taken to mean "no password".
  user.state = platform::StoreHealth::Damaged;
  EXPECT_EQ(load().usePassword, 1);
}

TEST_F(SettingsTest, DesktopValueReaders) {
  auto desktop = [&](const char* name, const std::string& value) {
    platform::WriteRegistryValue(reg, platform::RegRoot::CurrentUser, "Control Panel\\Desktop", name, value);
  };
  desktop("TileWallpaper", "1");
  // The origins are written under lower-case names and still read back.
  desktop("wallpaperoriginx", "-12");
  desktop("wallpaperoriginy", "300");
  EXPECT_EQ(ReadTileWallpaper(reg), 1);
  EXPECT_EQ(ReadWallpaperOriginX(reg), -12);
  EXPECT_EQ(ReadWallpaperOriginY(reg), 300);
  // With no wallpaper value the reader gives "(None)"; it also gives "(None)" when the named file
  // does not exist.
  EXPECT_EQ(ReadCurrentWallpaper(reg), "(None)");
  lumadex::testing::WriteText(dir.file("w.bmp"), "BM");
  platform::WriteRegistryValue(reg, platform::RegRoot::CurrentUser, "Control Panel\\Desktop", "Wallpaper",
                               dir.file("w.bmp"));
  EXPECT_EQ(ReadCurrentWallpaper(reg), dir.file("w.bmp"));
  platform::WriteRegistryValue(reg, platform::RegRoot::CurrentUser, "Control Panel\\Desktop", "Wallpaper",
                               dir.file("gone.bmp"));
  EXPECT_EQ(ReadCurrentWallpaper(reg), "(None)");
}

}  // namespace
}  // namespace lumadex::settings
