// SPDX-License-Identifier: GPL-3.0-or-later
// The settings pages without widgets: the exact texts each handler stores,
// the limits of the two number boxes, the effect list, and Loading.
#include <gtest/gtest.h>

#include "config/settings_pages.h"

namespace lumadex::config {
namespace {

// The registry is backed by two in-memory stores. stored() reads a setting under
// "Halvoran"/"Lumadex32" and returns "<absent>" when nothing was written, so a missing value is
// told apart from an empty one.
class PagesTest : public ::testing::Test {
 protected:
  std::string stored(const std::string& name) {
    return platform::ReadAppSetting(reg, "Halvoran", "Lumadex32", name, "<absent>");
  }
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  Environment env;
  settings::SettingsValues values;
  PagesContext ctx{reg, env, values, ""};
  SettingsHandlers handlers{ctx};
};

// One row per typed text, giving what each of the two number boxes is expected to store for it.
struct BoxRow {
  const char* typed;
  const char* seconds;  // "SCTime" stored
  const char* minutes;  // "GreenTime" stored
};

class NumberBoxes : public PagesTest, public ::testing::WithParamInterface<BoxRow> {};

// The same text goes to both boxes: seconds are limited to 1..6000 and minutes to 1..600. The
// stored text and the value in values must agree.
TEST_P(NumberBoxes, StoreTheLimitedNumber) {
  handlers.secondsChanged(GetParam().typed);
  handlers.minutesChanged(GetParam().typed);
  EXPECT_EQ(stored("SCTime"), GetParam().seconds);
  EXPECT_EQ(stored("GreenTime"), GetParam().minutes);
  EXPECT_EQ(plainNumber(values.changeSeconds), GetParam().seconds);
  EXPECT_EQ(plainNumber(values.greenTime), GetParam().minutes);
}

// Worked rows: "6001" gives 6000 and 600; "0", "", "abc" and "-5" give 1; " 12x" gives 12,
// skipping the leading blank and the trailing letter; "2.5" gives 2 and "3.5" gives 4; "32768" and
// "-40000" both give the upper limits.
INSTANTIATE_TEST_SUITE_P(
    Rows, NumberBoxes,
    ::testing::Values(BoxRow{"0", "1", "1"}, BoxRow{"99999", "6000", "600"}, BoxRow{"", "1", "1"},
                      BoxRow{"abc", "1", "1"}, BoxRow{"700", "700", "600"}, BoxRow{"6000", "6000", "600"},
                      BoxRow{"6001", "6000", "600"}, BoxRow{"600", "600", "600"}, BoxRow{"-5", "1", "1"},
                      BoxRow{" 12x", "12", "12"}, BoxRow{"2.5", "2", "2"}, BoxRow{"3.5", "4", "4"},
                      BoxRow{"32767", "6000", "600"}, BoxRow{"32768", "6000", "600"}, BoxRow{"-40000", "6000", "600"}));

// Each row clicks one handler and checks the exact stored text; an out-of-range background index
// (5) stores "black", as index 0 does.
TEST_F(PagesTest, OptionButtonsAndCheckBoxesStoreTheirTexts) {
  struct Row {
    std::function<void()> click;
    const char* name;
    const char* text;
  };
  const Row rows[] = {
      {[&] { handlers.timerClicked(1); }, "EnterTimer", "Off"},
      {[&] { handlers.timerClicked(0); }, "EnterTimer", "On"},
      {[&] { handlers.backgroundClicked(1); }, "Background", "Desktop"},
      {[&] { handlers.backgroundClicked(0); }, "Background", "black"},
      {[&] { handlers.backgroundClicked(5); }, "Background", "black"},
      {[&] { handlers.enterImageClicked(0); }, "EnterImage", "None"},
      {[&] { handlers.enterImageClicked(1); }, "EnterImage", "Current"},
      {[&] { handlers.enterImageClicked(2); }, "EnterImage", "Next"},
      {[&] { handlers.stopChangingClicked(true); }, "UseGreenTime", "True"},
      {[&] { handlers.stopChangingClicked(false); }, "UseGreenTime", "False"},
      {[&] { handlers.setWallpaperClicked(true); }, "SetWallpaper", "True"},
      {[&] { handlers.commonPaletteClicked(false); }, "UseCommonPalette", "False"},
      {[&] { handlers.animatePreviewClicked(true); }, "ShowPreview", "True"},
      {[&] { handlers.sliderClicked(17); }, "MouseSensitivity", "17"},
      {[&] { handlers.everyMonitorClicked(false); }, "PicturesOnEveryMonitor", "False"},
      {[&] { handlers.everyMonitorClicked(true); }, "PicturesOnEveryMonitor", "True"},
      {[&] { handlers.slideshowKeysClicked(true); }, "SlideshowKeys", "True"},
      {[&] { handlers.slideshowKeysClicked(false); }, "SlideshowKeys", "False"},
  };
  for (const Row& r : rows) {
    r.click();
    // The setting name is streamed into a failure message, so a failing row can be identified.
    EXPECT_EQ(stored(r.name), r.text) << r.name;
  }
}

// Choosing the desktop background copies desktopColor into backgroundColor (0x336699); choosing
// black clears the flag and sets the colour to 0.
TEST_F(PagesTest, DesktopBackgroundTakesTheDesktopColourAndBlackClearsIt) {
  values.desktopColor = 0x336699;
  handlers.backgroundClicked(1);
  EXPECT_TRUE(isSet(values.backgroundIsDesktop));
  EXPECT_EQ(values.backgroundColor, 0x336699);
  handlers.backgroundClicked(0);
  EXPECT_FALSE(isSet(values.backgroundIsDesktop));
  EXPECT_EQ(values.backgroundColor, 0);
}

// Boxes are indexed from 1 to kEffectBoxes, and index 0 is unused. Checked numbers are stored in
// ascending order whatever order they were set in, each followed by a blank, with the count stored
// separately. effectList is 1-based, so {3, 8} sits at [1] and [2].
TEST_F(PagesTest, EffectsAreStoredInNumberOrderWithAClosingBlank) {
  std::array<bool, kEffectBoxes + 1> checked{};
  checked[8] = checked[3] = true;
  handlers.effectClicked(checked);
  EXPECT_EQ(stored("ChangeEffect"), "3 8 ");
  EXPECT_EQ(stored("EffectNumber"), "2");
  EXPECT_EQ(values.effectCount, 2);
  EXPECT_EQ(values.effectList[1], 3);
  EXPECT_EQ(values.effectList[2], 8);

  // With no box checked, the list text is empty and the count is "0".
  handlers.effectClicked({});
  EXPECT_EQ(stored("ChangeEffect"), "");
  EXPECT_EQ(stored("EffectNumber"), "0");
  EXPECT_EQ(values.effectCount, 0);

  checked.fill(true);
  handlers.effectClicked(checked);
  EXPECT_EQ(stored("ChangeEffect"), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ");
  EXPECT_EQ(stored("EffectNumber"), "15");
}

// While env.loading is set, no handler writes anything: the user store gets no keys, and the
// values keep their zero defaults.
TEST_F(PagesTest, LoadingBlocksEveryHandler) {
  env.loading = true;
  std::array<bool, kEffectBoxes + 1> checked{};
  checked[1] = true;
  handlers.timerClicked(1);
  handlers.backgroundClicked(1);
  handlers.enterImageClicked(2);
  handlers.stopChangingClicked(true);
  handlers.setWallpaperClicked(true);
  handlers.commonPaletteClicked(true);
  handlers.animatePreviewClicked(true);
  handlers.sliderClicked(9);
  handlers.secondsChanged("30");
  handlers.minutesChanged("30");
  handlers.effectClicked(checked);
  EXPECT_TRUE(user.tree.keys.empty());
  EXPECT_EQ(values.timerOff, 0);
  EXPECT_EQ(values.changeSeconds, 0);
  EXPECT_EQ(values.effectCount, 0);
}

// Most controls come from the stored texts, but minutes, stop changing and animate preview are
// taken from values, which here differ from any stored text.
TEST_F(PagesTest, LoadSetsTheControlsFromTheStore) {
  auto put = [&](const char* name, const char* text) { platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", name, text); };
  put("EnterTimer", "Off");
  put("Background", "Desktop");
  put("EnterImage", "Current");
  put("SetWallpaper", "True");
  put("MouseSensitivity", "11");
  put("SCTime", "45");
  put("ChangeEffect", "2 15 ");
  put("EffectNumber", "2");
  put("UseCommonPalette", "True");
  put("SlideshowKeys", "True");
  put("PicturesOnEveryMonitor", "False");
  values.useGreenTime = kTrue16;
  values.greenTime = 90;
  values.animatePreview = kTrue16;
  env.screenColorDepth = 24;
  PageControls c = LoadSettingsControls(ctx);
  EXPECT_EQ(c.timerIndex, 1);
  EXPECT_EQ(c.backgroundIndex, 1);
  EXPECT_EQ(c.enterImageIndex, 1);
  EXPECT_TRUE(c.setWallpaper);
  EXPECT_TRUE(c.slideshowKeys);
  EXPECT_FALSE(c.everyMonitor);
  EXPECT_EQ(c.slider, 11);
  EXPECT_EQ(c.seconds, "45");
  EXPECT_EQ(c.minutes, "90");
  EXPECT_TRUE(c.stopChanging);
  EXPECT_TRUE(c.animatePreview);
  // "2 15 " must check exactly boxes 2 and 15, and no other box.
  for (int i = 1; i <= kEffectBoxes; ++i) EXPECT_EQ(c.effects[static_cast<size_t>(i)], i == 2 || i == 15) << i;
  // The common palette box shows only on an 8-bit display.
  EXPECT_FALSE(c.showCommonPalette);
  EXPECT_FALSE(c.commonPalette);
  // At depth 8, the stored "True" now also checks the box.
  env.screenColorDepth = 8;
  c = LoadSettingsControls(ctx);
  EXPECT_TRUE(c.showCommonPalette);
  EXPECT_TRUE(c.commonPalette);
}

}  // namespace
}  // namespace lumadex::config
