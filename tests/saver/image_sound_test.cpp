// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/image_sound.h"

#include <gtest/gtest.h>

namespace lumadex::saver {
namespace {

// Choice 0 plays the default unless its off flag is non-zero. Choice 2 plays the own file with
// blanks trimmed. Choice 1 or any other value plays nothing, and target 2 silences every choice.
TEST(ImageSound, WhichFilePlays) {
  struct Row {
    const char* what;
    Int16 choice;
    const char* own;
    Int16 defaultOff;
    const char* defaultFile;
    Int16 target;
    const char* plays;
  };
  for (Row r : {
           Row{"default choice plays the default", 0, "/s/own.wav", 0, "/s/def.wav", 1, "/s/def.wav"},
           {"default choice, default switched off", 0, "/s/own.wav", 1, "/s/def.wav", 1, ""},
           {"default off read as any non-zero", 0, "/s/own.wav", -1, "/s/def.wav", 1, ""},
           {"no sound even with a default set", 1, "/s/own.wav", 0, "/s/def.wav", 1, ""},
           {"own sound with the default off", 2, "/s/own.wav", 1, "/s/def.wav", 1, "/s/own.wav"},
           {"own sound with the default on", 2, "/s/own.wav", 0, "/s/def.wav", 1, "/s/own.wav"},
           {"own sound loses its padding", 2, "  /s/own.wav   ", 0, "", 1, "/s/own.wav"},
           {"own sound all blanks is none", 2, "     ", 0, "/s/def.wav", 1, ""},
           {"unknown choice is none", 3, "/s/own.wav", 0, "/s/def.wav", 1, ""},
           {"no default file set", 0, "", 0, "", 1, ""},
           {"hosted preview is silent", 0, "/s/own.wav", 0, "/s/def.wav", 2, ""},
           {"hosted preview silent for own sound", 2, "/s/own.wav", 0, "/s/def.wav", 2, ""},
       }) {
    // An empty string means no sound is played.
    EXPECT_EQ(soundToPlay(r.choice, r.own, r.defaultOff, r.defaultFile, r.target), r.plays)
        << r.what;
  }
}

// entrySound takes no target, so the same choice and files give their sound without the preview's
// silence rule.
TEST(ImageSound, EntrySoundIgnoresTheTarget) {
  EXPECT_EQ(entrySound(2, " a.wav ", 1, "d.wav"), "a.wav");
  EXPECT_EQ(entrySound(0, "a.wav", 0, "d.wav"), "d.wav");
}

}  // namespace
}  // namespace lumadex::saver
