// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/sound_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace lumadex::config {
namespace {

// Each test gets a ding.wav containing only "RIFF", so the file exists for the checks that need
// it.
struct SoundOptions : ::testing::Test {
  testing::TempDir dir;
  std::string wav;
  void SetUp() override {
    wav = dir.path() + "/ding.wav";
    std::ofstream(wav) << "RIFF";
  }
};

// In default mode with a sound-off value of 1, the form opens on option 1 with the chooser hidden
// and the "none" label.
TEST_F(SoundOptions, DefaultModeWithSoundOffOpensOnNoSound) {
  SoundFormInputs in{kDefaultSoundMode, wav, 1, false, false, {}};
  const SoundFormState s = OpenSoundForm(in);
  EXPECT_EQ(s.option, 1);
  EXPECT_FALSE(s.chooseVisible);
  EXPECT_EQ(s.defaultLabel, kSoundNone);
}

// A missing file shows the "none" label; an existing one shows only its file name, not its folder.
TEST_F(SoundOptions, DefaultModeWithAMissingFileShowsNone) {
  SoundFormInputs in{kDefaultSoundMode, dir.path() + "/gone.wav", 0, false, false, {}};
  const SoundFormState s = OpenSoundForm(in);
  EXPECT_EQ(s.option, 0);
  EXPECT_TRUE(s.chooseVisible);
  EXPECT_EQ(s.defaultLabel, kSoundNone);
  EXPECT_EQ(OpenSoundForm({kDefaultSoundMode, wav, 0, false, false, {}}).defaultLabel, "ding.wav");
}

// In selected mode with both flags set, the form opens on option 0 with an empty label and no
// chosen file; with both flags clear, it closes at once.
TEST_F(SoundOptions, SeveralRowsOpenOnTheDefaultWithAnEmptyLabel) {
  const SoundFormState s = OpenSoundForm({kSelectedSoundMode, wav, 0, true, true, {}});
  EXPECT_EQ(s.option, 0);
  EXPECT_EQ(s.ownLabel, "");
  EXPECT_FALSE(s.chooseVisible);
  EXPECT_TRUE(s.chosenFile.empty());
  EXPECT_TRUE(OpenSoundForm({kSelectedSoundMode, wav, 0, false, false, {}}).closeAtOnce);
}

// The entry's own choice (2) is used, and its trailing blanks are trimmed from the chosen file
// before the label takes the file name.
TEST_F(SoundOptions, OneRowWithItsOwnSoundOpensOnIt) {
  queue::QueueEntry e;
  e.soundChoice = 2;
  e.soundFile = wav + "   ";
  const SoundFormState s = OpenSoundForm({kSelectedSoundMode, "", 0, false, true, e});
  EXPECT_EQ(s.option, 2);
  EXPECT_EQ(s.ownLabel, "ding.wav");
  EXPECT_EQ(s.chosenFile, wav);
  EXPECT_TRUE(s.chooseVisible);
}

// A missing file is refused. An existing one returns its folder with a trailing slash and renames
// the default label. Option 1 hides the chooser and makes Ok give sound-off 1; on a multi-row
// form, option 2 shows the chooser and option 0 hides it.
TEST_F(SoundOptions, OptionsAndChosenFiles) {
  SoundFormState s = OpenSoundForm({kDefaultSoundMode, "", 0, false, false, {}});
  EXPECT_FALSE(ApplyChosenSound(s, dir.path() + "/none.wav"));
  EXPECT_EQ(ApplyChosenSound(s, wav), dir.path() + "/");
  EXPECT_EQ(s.defaultLabel, "ding.wav");
  ChooseSoundOption(s, 1);
  EXPECT_FALSE(s.chooseVisible);
  EXPECT_EQ(DefaultSoundOffAfterOk(s), 1);
  SoundFormState m2 = OpenSoundForm({kSelectedSoundMode, "", 0, true, true, {}});
  ChooseSoundOption(m2, 0);
  EXPECT_FALSE(m2.chooseVisible);
  ChooseSoundOption(m2, 2);
  EXPECT_TRUE(m2.chooseVisible);
}

}  // namespace
}  // namespace lumadex::config
