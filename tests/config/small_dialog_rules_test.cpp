// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/small_dialog_rules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/gamma.h"

namespace lumadex::config {
namespace {

// One row gives the singular caption with no note, and several rows give the plural caption and
// the note. DeleteChoiceOf gives Cancel whenever its first argument is false; otherwise its second
// argument picks QueueOnly (true) or QueueAndDisk (false).
TEST(DeleteFormRules, OneRowAndSeveralRows) {
  EXPECT_EQ(DeleteFormTextsFor(false).frameCaption, "Delete Image File");
  EXPECT_FALSE(DeleteFormTextsFor(false).noteShown);
  EXPECT_EQ(DeleteFormTextsFor(true).frameCaption, "Delete Image Files");
  EXPECT_EQ(DeleteFormTextsFor(true).note, "Multiple files selected");
  EXPECT_EQ(DeleteChoiceOf(false, true), queue::DeleteChoice::Cancel);
  EXPECT_EQ(DeleteChoiceOf(true, true), queue::DeleteChoice::QueueOnly);
  EXPECT_EQ(DeleteChoiceOf(true, false), queue::DeleteChoice::QueueAndDisk);
}

// Gamma 1.0 maps to slider 100 and argument 5.0, 0.01 to argument 9.95, and 1.99 to 1.04. Gamma
// 2.0 gives slider 199, and the texts "2.00" and "0.00" both read back as 1.0, while "0.57" is
// kept.
TEST(GammaRules, SliderTextAndArgument) {
  EXPECT_EQ(GammaSliderValue(1.0f), 100);
  EXPECT_DOUBLE_EQ(imaging::GammaArgument(1.0f), 5.0);
  EXPECT_EQ(GammaText(1 / 100.0), "0.01");
  EXPECT_NEAR(imaging::GammaArgument(1 / 100.0f), 9.95, 1e-5);
  EXPECT_EQ(GammaText(199 / 100.0), "1.99");
  EXPECT_NEAR(imaging::GammaArgument(199 / 100.0f), 1.04, 1e-5);
  EXPECT_EQ(GammaSliderValue(2.0f), 199);
  EXPECT_FLOAT_EQ(GammaOfText("2.00"), 1.0f);
  EXPECT_FLOAT_EQ(GammaOfText("0.00"), 1.0f);
  EXPECT_FLOAT_EQ(GammaOfText("0.57"), 0.57f);
}

// At 8 the plain instructions are returned; at 4 the few-colours warning is appended to them.
TEST(GammaRules, WarningBelow256Colours) {
  EXPECT_EQ(GammaInstructions(8), kGammaInstructions);
  EXPECT_EQ(GammaInstructions(4), std::string(kGammaInstructions) + kGammaFewColorsWarning);
}

// X is limited to plus or minus 32000, both in the box and in the stored text. A negative X keeps
// its value (-7) but stores an empty text. Y is stored exactly as typed ("0012", value 12), and a
// non-numeric Y stores empty with value 0.
TEST(OriginRules, LimitsAndStoredTexts) {
  const OriginAnswer a = OriginOk("40000", "0012");
  EXPECT_EQ(a.leftText, "32000");
  EXPECT_EQ(a.storedX, "32000");
  EXPECT_EQ(a.x, 32000);
  EXPECT_EQ(a.storedY, "0012");
  EXPECT_EQ(a.y, 12);
  const OriginAnswer b = OriginOk("-7", "abc");
  EXPECT_EQ(b.storedX, "");
  EXPECT_EQ(b.x, -7);
  EXPECT_EQ(b.storedY, "");
  EXPECT_EQ(b.y, 0);
  EXPECT_EQ(OriginOk("-40000", "0").leftText, "-32000");
  EXPECT_EQ(OriginBoxText(-7), "-7");
}

// The folder is placed between two copies of the given separator. Ok keeps an existing folder, and
// a folder that does not exist falls back to the old one.
TEST(TempFolderRules, TextAndOk) {
  EXPECT_EQ(TempFolderText("/tmp/x", "\n"),
            "Lumadex32 uses a temporary BMP file called OSTREL32.BMP to provide Windows with the file format it needs "
            "to make a wallpaper image.  That file is currently maintained in the \n/tmp/x\n folder, but you can "
            "modify that with the Change button below.");
  const std::string here = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(TempFolderAfterOk(here, "/old"), here);
  EXPECT_EQ(TempFolderAfterOk("/no/such/folder", "/old"), "/old");
}

}  // namespace
}  // namespace lumadex::config
